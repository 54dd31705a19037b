// The values of a row: the pieces of its text cut at every ",", empty pieces kept, so "1,,3"
// holds "1", "" and "3", and "" holds the single empty value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/line_end.h"

namespace relalg {

namespace row_values_detail {

// Bit i is set when byte i of the 16 at `at` is a ",".
inline std::uint32_t commaBits(const char* at) {
#if defined(RELALG_SSE2)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
#else
  std::uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= std::uint32_t{at[i] == ','} << i;
  return bits;
#endif
}

}  // namespace row_values_detail

// Stores the first values of the row into values[0..count) and returns how many it found
// (fewer than count when the row is short).
inline std::size_t cutRowValues(std::string_view row, std::size_t count, std::string_view* values) {
  if (count == 0) return 0;
  std::size_t found = 0;
  std::size_t start = 0;
  if (row.size() >= 16) {
    // Sixteen bytes at a time, the "," found by their bits: a byte loop would branch on every
    // byte, and the commas of rows sit at places no branch predictor can learn. The last piece
    // is the row's last sixteen bytes, its bytes already looked at masked off, so no load
    // reaches past the row.
    for (std::size_t block = 0; block < row.size(); block += 16) {
      std::uint32_t bits;
      if (block + 16 <= row.size()) {
        bits = row_values_detail::commaBits(row.data() + block);
      } else {
        std::size_t overlap = block + 16 - row.size();
        bits = row_values_detail::commaBits(row.data() + row.size() - 16) >> overlap;
      }
      for (; bits != 0; bits &= bits - 1) {
        std::size_t at = block + static_cast<std::size_t>(std::countr_zero(bits));
        values[found++] = row.substr(start, at - start);
        if (found == count) return found;
        start = at + 1;
      }
    }
  } else {
    // Short rows: few bytes, so a plain loop.
    for (std::size_t at = 0; at < row.size(); ++at) {
      if (row[at] != ',') continue;
      values[found++] = row.substr(start, at - start);
      if (found == count) return found;
      start = at + 1;
    }
  }
  values[found++] = row.substr(start);
  return found;
}

}  // namespace relalg
