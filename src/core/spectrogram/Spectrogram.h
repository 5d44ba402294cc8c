#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LargeBlock.h"
#include "spectrogram/ByteSource.h"
#include "spectrogram/WaveLayout.h"

namespace tk6200 {

// What picture of a recording is wanted: its size in cells and the part of the recording.
struct SpectrogramRequest {
  int width = 800;   // columns (time)
  int height = 400;  // rows (frequency)
  double minHz = 0;  // bottom row
  double maxHz = 0;  // top row; 0 means the Nyquist frequency
  int channel = 0;   // counted from 0
  // The time span shown, in seconds; endSeconds 0 means the recording's end.
  double startSeconds = 0;
  double endSeconds = 0;
};

// Picture sizes this module computes; larger requests are refused.
inline constexpr int kMaxSpectrogramWidth = 8192;
inline constexpr int kMaxSpectrogramHeight = 4096;

// Levels in dB full scale, one per cell, row 0 the highest frequency.
struct Spectrogram {
  int width = 0;
  int height = 0;
  std::vector<float, LargeBlockAllocator<float>> levels;
  double minHz = 0;
  double maxHz = 0;
  double startSeconds = 0;
  double endSeconds = 0;
  double durationSeconds = 0;  // of the whole recording
  uint32_t sampleRate = 0;
  int windowSize = 0;  // samples of one analysis frame
  int hop = 0;         // samples from one frame to the next
  // The scale of the picture: levels at or below floorDb are darkest, peakDb brightest.
  float floorDb = 0;
  float peakDb = 0;

  float Level(int column, int row) const { return levels[std::size_t(row) * width + column]; }
};

struct SpectrogramResult {
  bool ok = false;
  std::string message;  // the refusal, or a warning beside a picture (a file cut short)
  Spectrogram picture;
};

// The analysis frame for a sample rate: the power of two nearest to 1 ms of samples
// (512 at 384 kHz), 64 to 4096.
int SpectrogramWindowSize(uint32_t sampleRate);

// Short-time Fourier analysis (Hann window) of one channel, streamed over the file: the
// frames of each column are reduced to their loudest level as they are computed, so memory
// stays the size of the picture whatever the recording's size. `cancel`, when given and
// set, ends the work early with a failure.
SpectrogramResult ComputeSpectrogram(ByteSource& source, const std::string& name,
                                     const SpectrogramRequest& request,
                                     const std::atomic<bool>* cancel = nullptr);

// The same for a file on disk.
SpectrogramResult ComputeSpectrogramOfFile(const std::string& path,
                                           const SpectrogramRequest& request,
                                           const std::atomic<bool>* cancel = nullptr);

}  // namespace tk6200
