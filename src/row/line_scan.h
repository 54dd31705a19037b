// Visiting and counting the lines of a block of text, the line ends found sixteen bytes at a
// time.
//
// Rows are short: finding each line's end with a library call costs more than the search itself
// on a table of millions of rows. One compare of sixteen bytes finds every line end among them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>

#include "platform/line_end.h"

namespace relalg {

// Calls visit(line, size) for every line of [begin, end) in order, `size` counting its '\n';
// the last line must end with '\n'. Reads no byte outside [begin, end).
template <typename Visit>
void forEachLine(const char* begin, const char* end, Visit&& visit) {
  const char* line = begin;
  const char* at = begin;
#if defined(RELALG_SSE2)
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

// The number of '\n' in [begin, end).
inline std::size_t countLineFeeds(const char* begin, const char* end) {
  std::size_t count = 0;
  const char* at = begin;
#if defined(RELALG_SSE2)
  // Sixteen bytes at a time: each block adds its matches to sixteen byte counters, which are
  // summed before they can overflow.
  const __m128i feeds = _mm_set1_epi8('\n');
  while (end - at >= 16) {
    std::size_t blocks = std::min<std::size_t>(static_cast<std::size_t>(end - at) / 16, 255);
    __m128i counters = _mm_setzero_si128();
    for (std::size_t i = 0; i < blocks; ++i, at += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, feeds));
    }
    __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4));
  }
#endif
  return count + static_cast<std::size_t>(std::count(at, end, '\n'));
}

}  // namespace relalg
