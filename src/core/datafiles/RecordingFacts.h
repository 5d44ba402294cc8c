#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datafiles/DataFileHeader.h"
#include "datafiles/Guano.h"

namespace tk6200 {

// What a recording holds besides its recorder block: the sample format, the file's size
// and the bytes of samples after the block (as many as its cleaned copy gets).
struct RecordingFacts {
  DataFileHeader header;
  WaveFormat format;
  uint64_t fileSize = 0;
  uint32_t blockLength = 0;
  uint64_t sampleBytes = 0;

  // Seconds of sound; 0 when the format does not tell.
  double DurationSeconds() const;
};

// The facts of a recording read by the lenient rule; nothing when the file is not a
// recording or cannot be read. Only regular files are opened, without blocking.
std::optional<RecordingFacts> ReadRecordingFacts(const std::string& path);

}  // namespace tk6200
