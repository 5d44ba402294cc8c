#include "platform/LargeBlock.h"

#include <new>

namespace tk6200 {

// Large pages need a privilege on Windows that ordinary users lack: the heap serves all.
void* AllocateLargeBlock(std::size_t bytes) {
  return ::operator new(bytes);
}

void FreeLargeBlock(void* block, std::size_t) noexcept {
  ::operator delete(block);
}

}  // namespace tk6200
