/*
 * Serves reads and writes from a byte vector that may be shorter than the size the device claims.
 * Transfers start at position_ and move it on success only; one that would pass the claimed end
 * fails whole, with *done at 0.
 */
#include "support/MemoryDevice.h"

#include <algorithm>
#include <cstring>

namespace tk6200::fuzz {

int MemoryDevice::Seek(int64_t offset) {
  if (offset < 0) return EINVAL;
  position_ = static_cast<uint64_t>(offset);
  return 0;
}

int MemoryDevice::Read(void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (length == 0) return 0;  // an empty transfer may come with no buffer at all
  if (position_ > claimed_ || length > claimed_ - position_) return EIO;
  auto* out = static_cast<uint8_t*>(buffer);
  std::memset(out, 0, length);
  if (position_ < bytes_.size()) {
    // With 100 bytes held and position 90, a read of 20 copies 10 bytes and leaves the other 10
    // zero.
    size_t held = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - position_));
    std::memcpy(out, bytes_.data() + position_, held);
  }
  position_ += length;
  *done = length;
  return 0;
}

int MemoryDevice::Write(const void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (length == 0) return 0;  // an empty transfer may come with no buffer at all
  if (position_ > claimed_ || length > claimed_ - position_) return ENOSPC;
  // Grows only as far as the write reaches; resize fills any gap before it with zeros.
  if (position_ + length > bytes_.size()) bytes_.resize(static_cast<size_t>(position_ + length));
  std::memcpy(bytes_.data() + position_, buffer, length);
  position_ += length;
  *done = length;
  return 0;
}

}  // namespace tk6200::fuzz
