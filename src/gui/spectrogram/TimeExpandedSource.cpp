/*
 * Turns the sample frames of a wave file into a byte stream that an audio sink can pull.
 * OpenRecording must succeed first: it sets the layout and factor that the format getters and
 * readData rely on. The slowing down comes from the lower sample rate alone; no sample is added or
 * dropped. nextFrame_ is the read position, counted in whole frames.
 */
#include "gui/spectrogram/TimeExpandedSource.h"

#include <algorithm>
#include <vector>

namespace tk6200::gui {

TimeExpandedSource::TimeExpandedSource(QObject* parent) : QIODevice(parent) {}

TimeExpandedSource::~TimeExpandedSource() = default;

bool TimeExpandedSource::OpenRecording(const std::string& path, unsigned factor,
                                       std::string* message) {
  file_ = std::make_unique<FileByteSource>();
  if (file_->Open(path) != 0) {
    *message = "Unable to read file '" + path + "'!";
    return false;
  }
  std::optional<WaveLayout> layout = ReadWaveLayout(*file_, path, message);
  if (!layout) return false;
  // The zero test comes first because the second one divides. A rate below the factor would give a
  // playback rate of 0.
  if (factor == 0 || layout->sampleRate / factor == 0) {
    *message = "File '" + path + "' cannot be slowed down " + std::to_string(factor) + " times!";
    return false;
  }
  layout_ = *layout;
  factor_ = factor;
  nextFrame_ = 0;
  return open(QIODevice::ReadOnly);
}

int TimeExpandedSource::SampleRate() const {
  // Rounds to the nearest rate: 22050 slowed 20 times is 1102.5 and gives 1103.
  return static_cast<int>((layout_.sampleRate + factor_ / 2) / factor_);
}

int TimeExpandedSource::BitsPerSample() const {
  return layout_.bitsPerSample == 24 ? 32 : layout_.bitsPerSample;
}

qint64 TimeExpandedSource::bytesAvailable() const {
  const uint64_t frameBytes = uint64_t(BitsPerSample() / 8) * layout_.channels;
  // Counts output bytes, so 1000 mono frames of 24 bits are 4000. The base class adds what it has
  // already read into its buffer.
  return qint64((layout_.frames - nextFrame_) * frameBytes) + QIODevice::bytesAvailable();
}

qint64 TimeExpandedSource::readData(char* data, qint64 maxSize) {
  if (!file_ || nextFrame_ >= layout_.frames) return -1;
  const unsigned inBytes = layout_.bitsPerSample / 8u;
  const unsigned outBytes = static_cast<unsigned>(BitsPerSample()) / 8u;
  const uint64_t outFrame = uint64_t{outBytes} * layout_.channels;
  const uint64_t frames =
      std::min<uint64_t>(layout_.frames - nextFrame_, uint64_t(maxSize) / outFrame);
  // Only whole frames are handed out; 100 bytes of room for 24-bit stereo take 12 frames, 96
  // bytes.
  if (frames == 0) return 0;
  std::vector<uint8_t> raw(frames * layout_.blockAlign);
  const std::size_t got = file_->ReadAt(layout_.samplesOffset + nextFrame_ * layout_.blockAlign,
                                        raw.data(), raw.size()) /
                          layout_.blockAlign;
  if (got == 0) return -1;
  auto* out = reinterpret_cast<uint8_t*>(data);
  for (std::size_t f = 0; f < got; ++f) {
    const uint8_t* frame = raw.data() + f * layout_.blockAlign;
    for (unsigned c = 0; c < layout_.channels; ++c) {
      const uint8_t* sample = frame + c * inBytes;
      // The low byte comes first, so 56 34 12 becomes 00 56 34 12: the value is multiplied by 256
      // and keeps its sign.
      if (inBytes == 3) {
        *out++ = 0;  // 24 bits become the top of 32
        std::copy_n(sample, 3, out);
        out += 3;
      } else {
        std::copy_n(sample, inBytes, out);
        out += inBytes;
      }
    }
  }
  nextFrame_ += got;
  return qint64(got * outFrame);
}

}  // namespace tk6200::gui
