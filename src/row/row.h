// Row texts and their order.
//
// A row is the address of its text. Every row text ends at its first '\n', which is not part of
// the text: rows come from lines, and nothing that builds a row can put a line feed inside it.
// Keeping one pointer per row halves the memory of a large table and lets a row be written out,
// line end included, with a single copy.
//
// Rows are ordered byte-wise with bytes read as unsigned values, a proper prefix first, so
// "10,x" < "2,y", "B,1" < "a,1" and "a" < "a,b".
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "memory/address_sanitizer.h"
#include "platform/line_end.h"

namespace relalg {

using Row = const char*;

inline std::size_t rowLength(Row row) {
#if defined(RELALG_SSE2)
  // Rows are short, and a library call costs more than the search: the '\n' is looked for
  // sixteen bytes at a time in aligned blocks. An aligned block never crosses a page, and every
  // block read holds a byte of the row or its '\n', so no read reaches a page the row does not
  // touch (which is also why a build that checks every read uses the library call instead).
  if constexpr (!kAddressSanitizer) {
    const __m128i feeds = _mm_set1_epi8('\n');
    auto address = reinterpret_cast<std::uintptr_t>(row);
    auto block = address & ~std::uintptr_t{15};
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                     _mm_load_si128(reinterpret_cast<const __m128i*>(block)), feeds))) >>
                 (address & 15);
    if (found != 0) return static_cast<std::size_t>(std::countr_zero(found));
    for (;;) {
      block += 16;
      found = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), feeds)));
      if (found != 0) return block + static_cast<std::size_t>(std::countr_zero(found)) - address;
    }
  }
#endif
  return static_cast<std::size_t>(platform::findLineFeed(row) - row);
}

inline std::string_view rowText(Row row) {
  return {row, rowLength(row)};
}

// Negative, zero or positive as a sorts before, equal to or after b.
inline int compareRows(Row a, Row b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca != cb) {
      if (ca == '\n') return -1;
      if (cb == '\n') return 1;
      return ca < cb ? -1 : 1;
    }
    if (ca == '\n') return 0;
  }
}

inline bool rowLess(Row a, Row b) {
  return compareRows(a, b) < 0;
}

// The first eight bytes of the row as a big-endian number, zero-padded past the text's end.
// Two rows with different keys are ordered by their keys; equal keys say nothing.
inline std::uint64_t rowKey(Row row) {
  std::uint64_t key = 0;
  int i = 0;
  for (; i < 8 && row[i] != '\n'; ++i) key = (key << 8) | static_cast<unsigned char>(row[i]);
  if (i == 0) return 0;
  return i == 8 ? key : key << (8 * (8 - i));
}

// A row with its key. Lists of rows carry the key beside the pointer, so that sorting and
// merging decide most comparisons on the keys alone, without a cache miss on the text.
struct RowEntry {
  std::uint64_t key;
  Row row;

  RowEntry() = default;
  explicit RowEntry(Row text) : key(rowKey(text)), row(text) {}
};

inline int compareEntries(const RowEntry& a, const RowEntry& b) {
  if (a.key != b.key) return a.key < b.key ? -1 : 1;
  return compareRows(a.row, b.row);
}
inline bool entryLess(const RowEntry& a, const RowEntry& b) {
  if (a.key != b.key) return a.key < b.key;
  return compareRows(a.row, b.row) < 0;
}

}  // namespace relalg
