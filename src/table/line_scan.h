// Visiting the lines of a block of text in order, the line ends found sixteen bytes at a time.
//
// Rows are short: finding each line's end with a library call costs more than the search itself
// on a table of millions of rows. One compare of sixteen bytes finds every line end among them.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Calls visit(line, size) for every line of [begin, end) in order, `size` counting its '\n';
// the last line must end with '\n'. Reads no byte outside [begin, end).
template <typename Visit>
void forEachLine(const char* begin, const char* end, Visit&& visit) {
  const char* line = begin;
  const char* at = begin;
#if defined(__SSE2__)
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; end - at >= 16; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
    for (; found != 0; found &= found - 1) {
      const char* next = at + std::countr_zero(found) + 1;
      visit(line, static_cast<std::size_t>(next - line));
      line = next;
    }
  }
#endif
  for (; at != end; ++at) {
    if (*at != '\n') continue;
    visit(line, static_cast<std::size_t>(at + 1 - line));
    line = at + 1;
  }
}
