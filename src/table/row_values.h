// The values of a row: the pieces of its text cut at every ",", empty pieces kept, so "1,,3"
// holds "1", "" and "3", and "" holds the single empty value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Calls visit(text, values, found) for every line of [begin, end) (each ends with '\n', the last
// one too), with its first values cut as cutRowValues does into values[0..count).
//
// One pass over the bytes finds both the line ends and the commas, eight bytes at a time: the
// byte-by-byte search costs a mispredicted branch at nearly every comma of short rows.
template <typename Visit>
void forEachLineWithValues(const char* begin, const char* end, std::size_t count,
                           std::string_view* values, Visit&& visit) {
  constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fu;
  constexpr std::uint64_t kCommas = 0x0101010101010101u * ',';
  constexpr std::uint64_t kFeeds = 0x0101010101010101u * '\n';
  // The high bit of each zero byte of x, and of no other byte.
  auto zeroBytes = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x | kLows); };

  const char* line = begin;
  const char* valueStart = begin;
  std::size_t found = 0;
  auto take = [&](const char* at) {
    if (*at == ',') {
      if (found < count) values[found++] = std::string_view(valueStart, at - valueStart);
      valueStart = at + 1;
      return;
    }
    if (found < count) values[found++] = std::string_view(valueStart, at - valueStart);
    visit(std::string_view(line, static_cast<std::size_t>(at - line)),
          static_cast<const std::string_view*>(values), found);
    line = valueStart = at + 1;
    found = 0;
  };
  const char* at = begin;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    std::uint64_t marks = zeroBytes(word ^ kCommas) | zeroBytes(word ^ kFeeds);
    // Byte i of the word is at[i] on a little-endian machine; a big-endian one takes the
    // plain loop below.
    if constexpr (std::endian::native != std::endian::little) break;
    for (; marks != 0; marks &= marks - 1) take(at + __builtin_ctzll(marks) / 8);
  }
  for (; at != end; ++at)
    if (*at == ',' || *at == '\n') take(at);
}
