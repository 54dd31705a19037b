// The values of a row: the pieces of its text cut at every ",", empty pieces kept, so "1,,3"
// holds "1", "" and "3", and "" holds the single empty value.
#pragma once

#include <cstddef>
#include <string_view>

// Stores the first values of the row into values[0..count) and returns how many it found
// (fewer than count when the row is short).
inline std::size_t cutRowValues(std::string_view row, std::size_t count, std::string_view* values) {
  if (count == 0) return 0;
  // A plain loop: values are short, and a library search per value costs more than it saves.
  std::size_t found = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at < row.size(); ++at) {
    if (row[at] != ',') continue;
    values[found++] = row.substr(start, at - start);
    if (found == count) return found;
    start = at + 1;
  }
  values[found++] = row.substr(start);
  return found;
}
