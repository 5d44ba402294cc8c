#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tk6200 {

// One chunk of a RIFF file as it lies in the file.
struct RiffChunk {
  std::string id;       // four bytes
  uint64_t offset = 0;  // of its 8-byte header
  uint32_t size = 0;    // of its body
  bool padded = false;  // an odd body is followed by its pad byte in the file
  // Bytes the chunk takes in the file: header, body and pad byte.
  uint64_t Extent() const { return 8 + uint64_t{size} + (padded ? 1 : 0); }
};

// Reads `size` bytes at `offset` into `out`; false when it cannot.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* out, std::size_t size)>;

// The chunks of a RIFF WAVE file of `fileSize` bytes, walked by their sizes from byte 12
// to the file's end; nothing, with the reason in *message, when the file is not RIFF WAVE
// or a chunk runs past its end (a cut-off file whose chunks cannot be told apart). An
// odd chunk at the very end may lack its pad byte.
std::optional<std::vector<RiffChunk>> WalkRiffChunks(const ReadAt& read, uint64_t fileSize,
                                                     std::string* message);

}  // namespace tk6200
