#include "memory/large_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>

#include "memory/address_sanitizer.h"
#include "platform/platform.h"
#include "platform/sanitizer_calls.h"

namespace relalg {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeThreshold = std::size_t{1} << 20;

// Where memory comes in whole pages from the system.
constexpr bool kKeepFreedBlocks = !kAddressSanitizer && platform::kMapsMemory;

// Kept memory up to this size stays kept when a block needs fresh memory.
constexpr std::size_t kKeptBesideFresh = std::size_t{32} << 20;

// Large blocks are whole huge pages mapped from the system. A freed block is kept, and later
// blocks are cut from kept memory when it has room for them: that memory is already in place,
// where fresh memory costs a page fault and the clearing of every page when first touched, and
// on a virtual machine, once the system has handed it back to the host, a trip to the host as
// well. A block that finds no room frees all kept memory first, so that a run never holds much
// kept memory and fresh memory at once; a little kept memory (the scratch of one large sort)
// stays, for the smaller blocks that often follow a large one.
//
// A build with AddressSanitizer keeps every block apart and frees it at once, so that the
// sanitizer checks each one; so does a build whose system does not map memory by pages.
class BlockPool {
 public:
  void* allocate(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    char* block = cutFromKept(bytes);
    if (block == nullptr) {
      if (keptBytes() > kKeptBesideFresh) releaseKept();
      block = mapFresh(bytes);
      if (block == nullptr) return nullptr;
    }
    live_.emplace(block, bytes);
    return block;
  }

  // Returns false when `block` is not one of the pool's.
  bool free(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = live_.find(static_cast<char*>(block));
    if (found == live_.end()) return false;
    keep(found->first, found->second);
    live_.erase(found);
    return true;
  }

 private:
  // Cuts `bytes` from the front of the smallest kept stretch that holds them.
  char* cutFromKept(std::size_t bytes) {
    auto best = kept_.end();
    for (auto stretch = kept_.begin(); stretch != kept_.end(); ++stretch) {
      if (stretch->second >= bytes && (best == kept_.end() || stretch->second < best->second))
        best = stretch;
    }
    if (best == kept_.end()) return nullptr;
    char* block = best->first;
    std::size_t rest = best->second - bytes;
    kept_.erase(best);
    if (rest > 0) kept_.emplace(block + bytes, rest);
    return block;
  }

  // Keeps [block, block + bytes), joined with the kept stretches it touches.
  void keep(char* block, std::size_t bytes) {
    auto next = kept_.lower_bound(block);
    if (next != kept_.end() && block + bytes == next->first) {
      bytes += next->second;
      next = kept_.erase(next);
    }
    if (next != kept_.begin()) {
      auto previous = std::prev(next);
      if (previous->first + previous->second == block) {
        previous->second += bytes;
        return;
      }
    }
    kept_.emplace(block, bytes);
  }

  std::size_t keptBytes() const {
    std::size_t bytes = 0;
    for (const auto& stretch : kept_) bytes += stretch.second;
    return bytes;
  }

  void releaseKept() {
    for (const auto& [begin, bytes] : kept_) platform::unmapMemory(begin, bytes);
    kept_.clear();
  }

  // Maps `bytes` (whole huge pages) on a huge-page boundary.
  static char* mapFresh(std::size_t bytes) {
    std::size_t mappedBytes = bytes + kHugePage;
    void* mapped = platform::mapMemory(mappedBytes);
    if (mapped == nullptr) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) platform::unmapMemory(mapped, aligned - start);
    std::uintptr_t end = start + mappedBytes;
    if (end > aligned + bytes)
      platform::unmapMemory(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    auto* block = reinterpret_cast<char*>(aligned);
    // Only a hint: without transparent huge pages the block simply stays in small pages.
    platform::adviseHugePages(block, bytes);
    return block;
  }

  std::mutex mutex_;
  std::map<char*, std::size_t> live_;  // blocks handed out, by start
  std::map<char*, std::size_t> kept_;  // freed stretches, by start
};

// Unused where freed blocks are not kept (kKeepFreedBlocks).
[[maybe_unused]] BlockPool& blockPool() {
  // Never destroyed: blocks may be freed by objects destroyed after it would be.
  static BlockPool* pool = new BlockPool;
  return *pool;
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = nullptr;
  if (bytes >= kLargeThreshold) {
    std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes) throw std::bad_alloc();
    if constexpr (kKeepFreedBlocks) {
      block = blockPool().allocate(rounded);
    } else {
      block = platform::allocateAligned(kHugePage, rounded);
      if (block != nullptr) platform::adviseHugePages(block, rounded);
    }
  } else {
    block = std::malloc(bytes);
  }
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void freeLarge(void* block) noexcept {
  if (block == nullptr) return;
  if constexpr (kKeepFreedBlocks) {
    if (blockPool().free(block)) return;
  }
  std::free(block);
}

void discardPages(const char* begin, const char* end) noexcept {
  if (end <= begin) return;
  ASAN_POISON_MEMORY_REGION(begin, static_cast<std::size_t>(end - begin));
  auto page = static_cast<std::uintptr_t>(platform::pageSize());
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (first < last) platform::givePagesBack(reinterpret_cast<void*>(first), last - first);
}

void unpoisonBytes(const char* begin, std::size_t size) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(begin, size);
}

std::size_t physicalMemoryBytes() {
  return platform::physicalMemoryBytes();
}

}  // namespace relalg
