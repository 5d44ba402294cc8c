#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tk6200 {

// A zero-filled transfer buffer aligned to 4096 bytes: a card opened for unbuffered
// (direct) I/O refuses buffers that are not aligned. Data() is null when the memory
// could not be had; callers treat that as a failed transfer.
class SectorBuffer {
 public:
  static constexpr size_t kAlignment = 4096;

  explicit SectorBuffer(size_t bytes);

  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  size_t Size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

  static bool IsAligned(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer) % kAlignment == 0;
  }

 private:
  struct AlignedDeleter {
    void operator()(uint8_t* p) const { ::operator delete(p, std::align_val_t(kAlignment)); }
  };
  std::unique_ptr<uint8_t, AlignedDeleter> data_;
  size_t size_ = 0;
};

}  // namespace tk6200
