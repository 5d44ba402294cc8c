#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <new>

namespace tk6200 {
namespace {

constexpr std::size_t kSmallestLargeBlock = std::size_t{1} << 20;

// The address sanitizer watches only its own heap: its builds keep every block there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif

bool FromHeap(std::size_t bytes) {
  return kHeapOnly || bytes < kSmallestLargeBlock;
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (FromHeap(bytes)) return ::operator new(bytes);
  // Every page is mapped by the one call instead of a fault each. Huge pages were tried:
  // where the kernel must first gather 2 MiB of free memory, that took milliseconds.
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return mapped;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (FromHeap(bytes))
    ::operator delete(block);
  else
    ::munmap(block, bytes);
}

}  // namespace tk6200
