// The spectrogram's reader and analysis on any bytes: the RIFF chunks walked by their sizes,
// the samples of any format, a picture of what is there or a refusal that says why.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "spectrogram/Spectrogram.h"
#include "spectrogram/WaveLayout.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The last two bytes choose the picture's size, channel and span; the rest is the file.
  if (size < 2) return 0;
  const uint8_t shape = data[size - 2], span = data[size - 1];
  size -= 2;
  MemoryByteSource source(data, size);
  std::string message;
  const auto layout = ReadWaveLayout(source, "fuzz.wav", &message);
  if (!layout) {
    FUZZ_CHECK(!message.empty(), "a refused file is refused with a message");
  } else {
    FUZZ_CHECK(layout->blockAlign > 0 && layout->channels > 0 && layout->sampleRate > 0,
               "an accepted format can be decoded");
    FUZZ_CHECK(
        layout->frames == 0 || layout->samplesOffset + layout->frames * layout->blockAlign <= size,
        "the samples read lie inside the file");
  }

  SpectrogramRequest request;
  request.width = 1 + (shape & 0x1F);
  request.height = 1 + (shape >> 5) * 9;
  request.channel = (span & 0x03) == 3 ? 1 : 0;
  request.startSeconds = (span >> 2 & 0x07) * 0.001;
  request.endSeconds = (span >> 5) * 0.002;
  request.minHz = (span & 0x10) ? 1000 : 0;
  const SpectrogramResult result = ComputeSpectrogram(source, "fuzz.wav", request);
  if (!result.ok) {
    FUZZ_CHECK(!result.message.empty(), "no picture without a message");
    return 0;
  }
  FUZZ_CHECK(layout.has_value(), "a picture only of a file the reader accepts");
  const Spectrogram& picture = result.picture;
  FUZZ_CHECK(picture.width == request.width && picture.height == request.height &&
                 picture.levels.size() == std::size_t(picture.width) * picture.height,
             "the picture has the size asked for");
  for (float level : picture.levels)
    FUZZ_CHECK(std::isfinite(level) && level >= -200.0f && level < 400.0f,
               "every level is a finite number of dB");
  FUZZ_CHECK(picture.floorDb <= picture.peakDb, "the floor lies below the peak");
  FUZZ_CHECK(picture.minHz < picture.maxHz && picture.maxHz <= picture.sampleRate / 2.0,
             "the frequencies shown lie below the Nyquist frequency");
  FUZZ_CHECK(picture.startSeconds < picture.endSeconds &&
                 picture.endSeconds <= picture.durationSeconds + 1e-9,
             "the span shown lies inside the recording");
  return 0;
}
