#include "table/large_allocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeThreshold = std::size_t{4} << 20;
}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = nullptr;
  if (bytes >= kLargeThreshold) {
    std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes) throw std::bad_alloc();
    block = std::aligned_alloc(kHugePage, rounded);
    // Only a hint: without transparent huge pages the block simply stays in small pages.
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
  } else {
    block = std::malloc(bytes);
  }
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void freeLarge(void* block) noexcept {
  std::free(block);
}

std::size_t physicalMemoryBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}
