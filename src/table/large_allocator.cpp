/*
 * Large blocks come from two-megabyte-aligned memory and small ones from malloc, so one free
 * serves both. A range inside a block can hand its whole pages back to the system while the block
 * stays allocated.
 */
#include "table/large_allocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeThreshold = std::size_t{1} << 20;
}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = nullptr;
  if (bytes >= kLargeThreshold) {
    std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Rounding up wraps for a size near the top of std::size_t and yields a smaller value, which
    // would allocate too little.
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

void discardPages(const char* begin, const char* end) noexcept {
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || end <= begin) return;
  auto page = static_cast<std::uintptr_t>(pageSize);
  // Begin rounds up and end down, so bytes outside the range keep their contents: with 4096-byte
  // pages, 5000 to 13000 drops only 8192 to 12288.
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

std::size_t physicalMemoryBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}
