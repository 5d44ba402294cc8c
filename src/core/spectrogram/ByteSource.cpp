/*
 * Serves reads at an offset from a file or from memory, giving a short count where the bytes run
 * out.
 */
#include "spectrogram/ByteSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tk6200 {

std::size_t FileByteSource::ReadAt(uint64_t offset, void* buffer, std::size_t size) {
  std::size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < size) {
    const ssize_t got =
        ::pread(file_.Fd(), bytes + done, size - done, static_cast<off_t>(offset + done));
    // An interrupted read is repeated; end of file or another error returns the bytes gathered so
    // far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t MemoryByteSource::ReadAt(uint64_t offset, void* buffer, std::size_t size) {
  if (offset >= size_) return 0;
  // The check above keeps this subtraction from wrapping, which offset + size could do.
  const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(size, size_ - offset));
  std::memcpy(buffer, data_ + offset, count);
  return count;
}

}  // namespace tk6200
