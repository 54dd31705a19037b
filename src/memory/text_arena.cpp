#include "memory/text_arena.h"

#include <algorithm>
#include <cstring>

#include "base/tuning.h"

namespace relalg {

namespace {
// Chunks grow from small to large, so that a small run stays small and a big result fills few
// chunks: 64 KiB, then 2 MiB, then 32 MiB at a time (the first two from tuning()). Past the
// first, a chunk is one or more whole huge pages (see large_allocator.h), so a large result
// faults in few small pages.
constexpr std::size_t kLargestChunkSize = std::size_t{32} << 20;
}  // namespace

char* TextArena::allocate(std::size_t bytes) {
  if (bytes > left_) {
    std::size_t grown = chunks_.empty()       ? tuning().firstArenaChunk
                        : chunks_.size() == 1 ? tuning().secondArenaChunk
                                              : kLargestChunkSize;
    std::size_t size = std::max(grown, bytes);
    chunks_.emplace_back(static_cast<char*>(allocateLarge(size)));
    next_ = chunks_.back().get();
    left_ = size;
  }
  char* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

const char* TextArena::storeRow(std::string_view text) {
  char* row = allocate(text.size() + 1);
  if (!text.empty()) std::memcpy(row, text.data(), text.size());
  row[text.size()] = '\n';
  return row;
}

}  // namespace relalg
