// Append-only storage for the texts that operators create (joined and cut rows). Texts stay at
// their address until the arena is destroyed, so rows can point into it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "memory/large_allocator.h"

namespace relalg {

class TextArena {
 public:
  // Room for `bytes` bytes, valid until the arena is destroyed.
  char* allocate(std::size_t bytes);

  // Copies the text followed by the '\n' that ends a row.
  const char* storeRow(std::string_view text);

 private:
  std::vector<LargeBuffer> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace relalg
