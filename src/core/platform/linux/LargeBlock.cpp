#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tk6200 {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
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

std::size_t WholeHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (FromHeap(bytes)) return ::operator new(bytes);
  // A huge page must start on its own boundary: one page more is mapped, and what lies
  // outside the aligned block is given back at once.
  const std::size_t size = WholeHugePages(bytes);
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  // Only a hint: where huge pages are off, the block is made of ordinary pages.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (FromHeap(bytes))
    ::operator delete(block);
  else
    ::munmap(block, WholeHugePages(bytes));
}

}  // namespace tk6200
