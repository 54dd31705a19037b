#include "table/text_arena.h"

#include <algorithm>
#include <cstring>

namespace {
// Chunks are large so that a big result fills few of them; untouched parts of a chunk cost no
// memory.
constexpr std::size_t kChunkSize = std::size_t{32} << 20;
}  // namespace

char* TextArena::allocate(std::size_t bytes) {
  if (bytes > left_) {
    std::size_t size = std::max(kChunkSize, bytes);
    chunks_.emplace_back(static_cast<char*>(allocateLarge(size)));
    next_ = chunks_.back().get();
    left_ = size;
  }
  char* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

Row TextArena::storeRow(std::string_view text) {
  char* row = allocate(text.size() + 1);
  if (!text.empty()) std::memcpy(row, text.data(), text.size());
  row[text.size()] = '\n';
  return row;
}
