// Lists of rows in memory, and fetching their texts ahead of a loop over them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "memory/large_allocator.h"
#include "row/row.h"

namespace relalg {

using RowVector = LargeVector<RowEntry>;

// Which positions of a list something keeps: position i when bit i % 64 of word i / 64 is set.
// The bitmap of a list of millions of rows is itself large.
using RowBits = LargeVector<std::uint64_t>;

// The words of a bitmap for `positions` positions.
inline std::size_t bitWords(std::size_t positions) {
  return (positions + 63) / 64;
}
// Whether the bitmap `bits` has the bit of `position` set.
inline bool bitIsSet(const std::uint64_t* bits, std::size_t position) {
  return (bits[position / 64] >> (position % 64) & 1) != 0;
}
// Sets the bit of `position` in the bitmap `bits`.
inline void setBit(std::uint64_t* bits, std::size_t position) {
  bits[position / 64] |= std::uint64_t{1} << (position % 64);
}

// Lines of text held as they were read: [first, second), every line ending with '\n'.
using LineBlock = std::pair<const char*, const char*>;

// A sorted list's row texts lie scattered over memory: loops over a list fetch the text of the
// row this many entries ahead of the one they work on, so that its cache miss overlaps their work.
inline constexpr std::size_t kRowPrefetchDistance = 32;

// Fetches the cache lines that hold a row text's first 32 bytes, all of most rows: a text that
// starts late in a line runs on into the next one, and finding its end or copying it would wait
// on that line too. (The second address is formed as a number: it may lie past the end of the
// text's buffer, where a fetch may reach but a pointer may not point.)
inline void prefetchRowText(Row row) {
  __builtin_prefetch(row);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(row) + 31));
}

inline void prefetchAhead(const RowEntry* rows, std::size_t size, std::size_t i) {
  if (i + kRowPrefetchDistance < size) prefetchRowText(rows[i + kRowPrefetchDistance].row);
}
inline void prefetchAhead(const RowVector& rows, std::size_t i) {
  prefetchAhead(rows.data(), rows.size(), i);
}

}  // namespace relalg
