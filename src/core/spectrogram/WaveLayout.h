#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "spectrogram/ByteSource.h"

namespace tk6200 {

// Where the samples of a WAV file are and how they are stored, as far as the file really
// holds them.
struct WaveLayout {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed)
  uint16_t blockAlign = 0;     // bytes of one frame of all channels
  uint64_t samplesOffset = 0;  // first sample byte (after a recorder block in the data chunk)
  uint64_t frames = 0;         // whole frames present in the file
  // Set when the file holds fewer samples than its header announces (a recording cut short
  // by a full card or a pulled card): says so and what the picture shows.
  std::string warning;

  double DurationSeconds() const {
    return sampleRate == 0 ? 0.0 : static_cast<double>(frames) / sampleRate;
  }
};

// Reads the RIFF chunks up to the data chunk. Every size is checked against the file: a
// chunk that runs past the end or a format this reader cannot decode gives the message in
// *message and nothing. `name` is the file's name in messages.
std::optional<WaveLayout> ReadWaveLayout(ByteSource& source, const std::string& name,
                                         std::string* message);

}  // namespace tk6200
