#pragma once

#include <cstddef>

namespace tk6200 {

// Memory for a large array that is filled at once, such as a picture's cells: mapped in
// one call where the system allows it. Every 4 KiB page touched for the first time costs a
// fault, and on a virtual machine each fault costs microseconds; a picture of 800 x 513
// cells took 400 of them. Blocks under 1 MiB come from the ordinary heap.
void* AllocateLargeBlock(std::size_t bytes);  // throws std::bad_alloc
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargeBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) noexcept {
    FreeLargeBlock(block, count * sizeof(T));
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

}  // namespace tk6200
