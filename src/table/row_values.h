// The values of a row: the pieces of its text cut at every ",", empty pieces kept, so "1,,3"
// holds "1", "" and "3", and "" holds the single empty value.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Stores the first values of the row into values[0..count) and returns how many it found
// (fewer than count when the row is short).
inline std::size_t cutRowValues(std::string_view row, std::size_t count,
                                std::string_view* values) {
  std::size_t found = 0;
  const char* at = row.data();
  const char* end = at + row.size();
  while (found < count) {
    const char* comma =
        at == end ? nullptr : static_cast<const char*>(std::memchr(at, ',', end - at));
    const char* stop = comma ? comma : end;
    values[found++] = std::string_view(at, static_cast<std::size_t>(stop - at));
    if (!comma) break;
    at = comma + 1;
  }
  return found;
}
