/*
 * Lists a WAVE file's chunks by reading just their 8-byte headers and skipping the bodies; one bad
 * header discards the whole list.
 */
#include "datafiles/RiffChunks.h"

#include <cstring>

#include "datafiles/DataFileHeader.h"

namespace tk6200 {

std::optional<std::vector<RiffChunk>> WalkRiffChunks(const ReadAt& read, uint64_t fileSize,
                                                     std::string* message) {
  uint8_t head[12];
  if (fileSize < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    *message = "is not a RIFF WAVE file";
    return std::nullopt;
  }
  std::vector<RiffChunk> chunks;
  uint64_t at = 12;
  while (at < fileSize) {
    uint8_t header[8];
    if (fileSize - at < 8 || !read(at, header, 8)) {
      *message = "ends inside a chunk header";
      return std::nullopt;
    }
    RiffChunk chunk;
    chunk.id.assign(reinterpret_cast<const char*>(header), 4);
    chunk.offset = at;
    chunk.size = ReadLe32(header + 4);
    // Summed in 64 bits, so a size near 4 GiB cannot wrap around and pass the check below.
    const uint64_t end = at + 8 + chunk.size;
    if (end > fileSize) {
      *message = "has a chunk that runs past the end of the file";
      return std::nullopt;
    }
    // A 3-byte body whose header is at 12 ends at 23: padded in a 24-byte file, unpadded in a
    // 23-byte one.
    chunk.padded = chunk.size % 2 != 0 && end < fileSize;
    at += chunk.Extent();
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

}  // namespace tk6200
