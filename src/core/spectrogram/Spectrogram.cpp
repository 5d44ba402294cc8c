#include "spectrogram/Spectrogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <thread>

#include "spectrogram/Decibels.h"
#include "spectrogram/NthSmallest.h"
#include "spectrogram/SampleDecoder.h"

namespace tk6200 {
namespace {

// Bytes of samples read at a time: small enough to stay in the processor's cache, and every
// buffer is reused, since each fresh page of memory costs a fault.
constexpr std::size_t kReadBlockBytes = std::size_t{1} << 14;
// Level of a cell with no energy at all; anything below kSilenceDb is digital silence.
constexpr float kZeroPowerDb = -200.0f;
constexpr float kSilenceDb = -150.0f;
// The automatic floor: the level below which the quietest fifth of the cells lie, kept
// between 30 and 120 dB under the peak so that neither a loud call nor a quiet file hides
// everything else.
constexpr double kFloorQuantile = 0.2;
constexpr float kMinRangeDb = 30.0f;
constexpr float kMaxRangeDb = 120.0f;

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// One real-to-complex transform of a fixed size with its buffers.
class Transform {
 public:
  explicit Transform(int size) : size_(size) {
    input_ = fftwf_alloc_real(static_cast<std::size_t>(size));
    output_ = fftwf_alloc_complex(std::size_t(size / 2 + 1));
    std::lock_guard lock(PlannerMutex());
    plan_ = fftwf_plan_dft_r2c_1d(size, input_, output_, FFTW_ESTIMATE);
  }
  ~Transform() {
    {
      std::lock_guard lock(PlannerMutex());
      fftwf_destroy_plan(plan_);
    }
    fftwf_free(input_);
    fftwf_free(output_);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // Transforms samples times window; every bin's power, 0 to size/2, raises loudest[bin]
  // to it where it is higher.
  void Run(const float* samples, const float* window, float* loudest) {
    for (int i = 0; i < size_; ++i) input_[i] = samples[i] * window[i];
    fftwf_execute(plan_);
    for (int k = 0; k <= size_ / 2; ++k)
      loudest[k] =
          std::max(loudest[k], output_[k][0] * output_[k][0] + output_[k][1] * output_[k][1]);
  }

 private:
  int size_;
  float* input_ = nullptr;
  fftwf_complex* output_ = nullptr;
  fftwf_plan plan_ = nullptr;
};

// The bins each row of the picture takes its level from: those whose centre lies in the
// row's band, or the nearest one when the band falls between two centres.
struct RowBins {
  int first = 0;
  int last = 0;
};

std::vector<RowBins> BinsOfRows(int height, double minHz, double maxHz, uint32_t rate, int size) {
  std::vector<RowBins> rows(static_cast<std::size_t>(height));
  const double hzPerBin = static_cast<double>(rate) / size;
  const double rowHz = (maxHz - minHz) / height;
  const int lastBin = size / 2;
  for (int r = 0; r < height; ++r) {
    const double top = maxHz - r * rowHz;
    const double bottom = top - rowHz;
    int first = static_cast<int>(std::ceil(bottom / hzPerBin));
    int last = static_cast<int>(std::floor(top / hzPerBin));
    if (r > 0 && last * hzPerBin >= top) --last;  // a centre on a border belongs to one row
    if (first > last) first = last = static_cast<int>(std::lround((top + bottom) / 2 / hzPerBin));
    rows[static_cast<std::size_t>(r)] = {std::clamp(first, 0, lastBin),
                                         std::clamp(last, 0, lastBin)};
  }
  return rows;
}

// The cells the floor is taken from: of a large picture every stride-th one, whose quantile
// lies within a fraction of a dB of the whole picture's and takes a fraction of the time. The
// stride shares no factor with the width, so that the cells taken run through every column.
constexpr std::size_t kFloorSampleCells = 32768;

// The level below which the given fraction of the values lie.
float Quantile(std::span<const float> values, double fraction) {
  return NthSmallest(values,
                     static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1)));
}

// The scale of the picture from its levels, the loudest of which is `peak`.
void SetScale(Spectrogram& picture, float peak) {
  if (picture.levels.empty()) return;
  picture.peakDb = peak;
  if (peak < kSilenceDb) {
    picture.floorDb = peak;
    return;
  }
  const std::size_t cells = picture.levels.size();
  float floor = 0;
  if (cells <= 2 * kFloorSampleCells) {
    floor = Quantile(picture.levels, kFloorQuantile);
  } else {
    std::size_t stride = cells / kFloorSampleCells;
    while (std::gcd(stride, static_cast<std::size_t>(picture.width)) != 1) ++stride;
    std::vector<float> sample;
    sample.reserve(cells / stride + 1);
    for (std::size_t i = 0; i < cells; i += stride) sample.push_back(picture.levels[i]);
    floor = Quantile(sample, kFloorQuantile);
  }
  picture.floorDb = std::clamp(floor, peak - kMaxRangeDb, peak - kMinRangeDb);
}

// Columns of a picture gathered before they are stored among its rows: a cache line of each.
constexpr std::size_t kBlockColumns = 16;

// Frames in a picture from which the analysis runs on two threads; fewer take less time
// than starting a thread.
constexpr uint64_t kFramesForTwoThreads = 2048;

struct FramePass {
  uint64_t read = 0;  // samples read from the pass's first
  bool shortRead = false;
  bool stopped = false;
};

// The analysis of a run of frames: their samples read, each frame windowed and transformed,
// and the frames of each column reduced to their loudest bins and then to its cells.
struct FramePasses {
  ByteSource& source;
  const WaveLayout& layout;
  unsigned channel;
  uint64_t first;   // sample where frame 0 starts
  uint64_t count;   // samples of the span
  int size;         // of a frame
  uint64_t hop;     // from one frame to the next
  uint64_t frames;  // of the span
  int width;
  int height;
  const std::vector<float>& window;
  std::vector<RowBins> rowBins;
  float* cells;  // power, row by row
  const std::atomic<bool>* cancel;

  // The power of the columns [fromColumn, toColumn), times scale, in dB; returns the loudest.
  float ToDecibels(uint64_t fromColumn, uint64_t toColumn, float scale) const {
    float loudest = kZeroPowerDb;
    for (int r = 0; r < height; ++r) {
      float* row = &cells[static_cast<std::size_t>(r) * width];
      loudest = std::max(
          loudest, tk6200::ToDecibels({row + fromColumn, row + toColumn}, scale, kZeroPowerDb));
    }
    return loudest;
  }

  // Frames [firstFrame, endFrame) into the cells of their columns. Runs on its own buffers:
  // two passes over frames that share no column may run at once.
  FramePass Run(uint64_t firstFrame, uint64_t endFrame) const {
    FramePass pass;
    const int bins = size / 2 + 1;
    std::vector<float> columnPower(static_cast<std::size_t>(bins), 0.0f);  // loudest per bin
    uint64_t spanFirst = 0, spanEnd = 0;  // columns the gathered frames belong to
    // Finished columns are gathered a block at a time, column by column, before they go to
    // the cells: a column's cells lie a row apart, and storing one column at a time touched
    // a cache line for every cell.
    const auto rows = static_cast<std::size_t>(height);
    std::vector<float> block(kBlockColumns * rows, 0.0f);
    uint64_t blockFirst = 0, blockEnd = 0;  // columns gathered in the block
    auto storeBlock = [&] {
      for (std::size_t r = 0; r < rows; ++r) {
        float* row = &cells[r * static_cast<std::size_t>(width)];
        for (uint64_t c = blockFirst; c < blockEnd; ++c)
          row[c] = std::max(row[c], block[(c - blockFirst) * rows + r]);
      }
      std::fill(block.begin(), block.end(), 0.0f);
      blockFirst = blockEnd = 0;
    };
    std::vector<float> rowLevels(rows);
    auto flush = [&] {
      for (std::size_t r = 0; r < rows; ++r) {
        const RowBins& rb = rowBins[r];
        rowLevels[r] =
            *std::max_element(columnPower.begin() + rb.first, columnPower.begin() + rb.last + 1);
      }
      for (uint64_t c = spanFirst; c < spanEnd; ++c) {
        if (c < blockFirst || c >= blockFirst + kBlockColumns) {
          if (blockEnd > blockFirst) storeBlock();
          blockFirst = blockEnd = c;
        }
        blockEnd = std::max(blockEnd, c + 1);
        float* column = &block[(c - blockFirst) * rows];
        for (std::size_t r = 0; r < rows; ++r) column[r] = std::max(column[r], rowLevels[r]);
      }
      std::fill(columnPower.begin(), columnPower.end(), 0.0f);
    };
    Transform transform(size);
    auto analyse = [&](const float* samples, uint64_t frame) {
      const uint64_t columns = static_cast<std::size_t>(width);
      const uint64_t from = frame * columns / frames;
      const uint64_t to = std::max(from + 1, (frame + 1) * columns / frames);
      if (from != spanFirst || to != spanEnd) {
        if (spanEnd > spanFirst) flush();
        spanFirst = from;
        spanEnd = to;
      }
      transform.Run(samples, window.data(), columnPower.data());
    };

    // The samples the frames cover: the last pass reads to the span's end.
    const uint64_t start = firstFrame * hop;
    const uint64_t stop = endFrame == frames ? count : (endFrame - 1) * hop + size;
    const unsigned bytesPerSample = layout.bitsPerSample / 8u;
    const std::size_t framesPerRead = static_cast<std::size_t>(std::min<uint64_t>(
        stop - start, std::max<std::size_t>(1, kReadBlockBytes / layout.blockAlign)));
    std::vector<uint8_t> raw(framesPerRead * layout.blockAlign);
    std::vector<float> pending;  // decoded samples not yet past by every frame
    pending.reserve(framesPerRead + static_cast<std::size_t>(size));
    std::size_t next = 0;  // where the next frame starts in pending
    uint64_t frame = firstFrame;
    while (start + pass.read < stop && frame < endFrame) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        pass.stopped = true;
        return pass;
      }
      const std::size_t want =
          static_cast<std::size_t>(std::min<uint64_t>(framesPerRead, stop - start - pass.read));
      const uint64_t offset =
          layout.samplesOffset + (first + start + pass.read) * layout.blockAlign;
      const std::size_t got =
          source.ReadAt(offset, raw.data(), want * layout.blockAlign) / layout.blockAlign;
      if (got == 0) {
        pass.shortRead = true;
        break;
      }
      const std::size_t before = pending.size();
      pending.resize(before + got);
      DecodeChannel(raw.data(), got, layout.blockAlign, bytesPerSample, channel,
                    pending.data() + before);
      pass.read += got;
      while (frame < endFrame && pending.size() - next >= static_cast<std::size_t>(size)) {
        analyse(pending.data() + next, frame++);
        next += hop;
      }
      const std::size_t consumed = std::min(next, pending.size());
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
      next -= consumed;
    }
    if (frame == 0) {
      // Fewer samples than one window: that one frame, filled up with silence.
      pending.resize(static_cast<std::size_t>(size), 0.0f);
      analyse(pending.data(), frame++);
    }
    if (spanEnd > spanFirst) flush();
    if (blockEnd > blockFirst) storeBlock();
    return pass;
  }
};

SpectrogramResult Refused(std::string message) {
  SpectrogramResult result;
  result.message = std::move(message);
  return result;
}

}  // namespace

int SpectrogramWindowSize(uint32_t sampleRate) {
  const double millisecond = sampleRate / 1000.0;
  int size = 64;
  while (size < 4096 &&
         std::abs(std::log2(size * 2.0 / millisecond)) < std::abs(std::log2(size / millisecond)))
    size *= 2;
  return size;
}

SpectrogramResult ComputeSpectrogram(ByteSource& source, const std::string& name,
                                     const SpectrogramRequest& request,
                                     const std::atomic<bool>* cancel) {
  if (request.width < 1 || request.height < 1 || request.width > kMaxSpectrogramWidth ||
      request.height > kMaxSpectrogramHeight)
    return Refused("A picture of " + std::to_string(request.width) + " x " +
                   std::to_string(request.height) + " cells is not possible (1 to " +
                   std::to_string(kMaxSpectrogramWidth) + " x 1 to " +
                   std::to_string(kMaxSpectrogramHeight) + ").");
  std::string message;
  std::optional<WaveLayout> layout = ReadWaveLayout(source, name, &message);
  if (!layout) return Refused(message);
  if (request.channel < 0 || request.channel >= layout->channels)
    return Refused("File '" + name + "' has " + std::to_string(layout->channels) +
                   " channel(s): channel " + std::to_string(request.channel + 1) +
                   " does not exist!");
  if (layout->frames == 0) return Refused("File '" + name + "' holds no samples!");

  const double nyquist = layout->sampleRate / 2.0;
  const double maxHz = request.maxHz > 0 ? std::min(request.maxHz, nyquist) : nyquist;
  const double minHz = std::max(request.minHz, 0.0);
  if (!(minHz < maxHz))
    return Refused("The frequency range " + std::to_string(minHz / 1000) + " to " +
                   std::to_string(maxHz / 1000) + " kHz is empty (the recording reaches " +
                   std::to_string(nyquist / 1000) + " kHz)!");

  const uint32_t rate = layout->sampleRate;
  const uint64_t total = layout->frames;
  const double duration = layout->DurationSeconds();
  const double startSeconds = std::clamp(request.startSeconds, 0.0, duration);
  double endSeconds = request.endSeconds > 0 ? std::min(request.endSeconds, duration) : duration;
  uint64_t first = std::min<uint64_t>(total - 1, static_cast<uint64_t>(startSeconds * rate));
  uint64_t end =
      std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(endSeconds * rate)), first + 1, total);
  if (!(endSeconds > startSeconds)) endSeconds = static_cast<double>(end) / rate;

  Spectrogram picture;
  picture.width = request.width;
  picture.height = request.height;
  picture.minHz = minHz;
  picture.maxHz = maxHz;
  picture.startSeconds = static_cast<double>(first) / rate;
  picture.endSeconds = static_cast<double>(end) / rate;
  picture.durationSeconds = duration;
  picture.sampleRate = rate;

  const int size = SpectrogramWindowSize(rate);
  const uint64_t count = end - first;
  // Half a window apart, closer when the span has fewer frames than the picture columns.
  const uint64_t hop = std::clamp<uint64_t>(count / static_cast<std::size_t>(request.width),
                                            std::max(1, size / 16), size / 2);
  const uint64_t frames = count <= uint64_t(size) ? 1 : (count - size) / hop + 1;
  picture.windowSize = size;
  picture.hop = static_cast<int>(hop);

  std::vector<float> window(static_cast<std::size_t>(size));
  double windowSum = 0;
  for (int i = 0; i < size; ++i) {
    window[static_cast<std::size_t>(i)] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size));
    windowSum += window[static_cast<std::size_t>(i)];
  }
  // A full-scale sine gives 0 dB.
  const float powerScale = static_cast<float>(4.0 / (windowSum * windowSum));

  auto& cells = picture.levels;
  cells.assign(static_cast<std::size_t>(request.width) * request.height, 0.0f);
  FramePasses passes{source,
                     *layout,
                     static_cast<unsigned>(request.channel),
                     first,
                     count,
                     size,
                     hop,
                     frames,
                     request.width,
                     request.height,
                     window,
                     BinsOfRows(request.height, minHz, maxHz, rate, size),
                     cells.data(),
                     cancel};
  // Two halves of the frames at once where there are enough of them: the halves meet
  // between two columns, so each writes cells of its own.
  FramePass pass;
  const uint64_t columns = static_cast<std::size_t>(request.width);
  const uint64_t middle = (columns / 2 * frames + columns - 1) / columns;
  float peak = kZeroPowerDb;
  if (frames >= kFramesForTwoThreads && columns >= 2 && std::thread::hardware_concurrency() > 1) {
    // Each half also turns its own columns into dB.
    const uint64_t meet = middle * columns / frames;
    FramePass firstHalf;
    float firstPeak = kZeroPowerDb;
    std::thread worker([&] {
      firstHalf = passes.Run(0, middle);
      if (!firstHalf.stopped) firstPeak = passes.ToDecibels(0, meet, powerScale);
    });
    const FramePass secondHalf = passes.Run(middle, frames);
    if (!secondHalf.stopped) peak = passes.ToDecibels(meet, columns, powerScale);
    worker.join();
    peak = std::max(peak, firstPeak);
    pass = firstHalf;
    pass.stopped = firstHalf.stopped || secondHalf.stopped;
    if (!firstHalf.shortRead && secondHalf.shortRead) {
      pass.shortRead = true;
      pass.read = middle * hop + secondHalf.read;
    }
  } else {
    pass = passes.Run(0, frames);
    if (!pass.stopped) peak = passes.ToDecibels(0, columns, powerScale);
  }
  if (pass.stopped) return Refused("Stopped.");
  const bool shortRead = pass.shortRead;
  const uint64_t read = pass.read;

  SetScale(picture, peak);

  SpectrogramResult result;
  result.ok = true;
  result.message = layout->warning;
  if (shortRead)
    result.message = "File '" + name + "' could not be read to its end; the picture shows the " +
                     std::to_string(read) + " samples read.";
  result.picture = std::move(picture);
  return result;
}

SpectrogramResult ComputeSpectrogramOfFile(const std::string& path,
                                           const SpectrogramRequest& request,
                                           const std::atomic<bool>* cancel) {
  FileByteSource source;
  if (source.Open(path) != 0) return Refused("Unable to read file '" + path + "'!");
  return ComputeSpectrogram(source, path, request, cancel);
}

}  // namespace tk6200
