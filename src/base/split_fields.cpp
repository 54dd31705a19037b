/*
 * Cuts a text by alternating two searches: for the next byte outside the delimiters, then the next
 * one inside them.
 */
#include "base/split_fields.h"

namespace relalg {

std::vector<TextRange> fieldRanges(std::string_view text, std::string_view delimiters) {
  std::vector<TextRange> ranges;
  std::size_t start = text.find_first_not_of(delimiters);
  while (start != std::string_view::npos) {
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = text.size();
    ranges.push_back({start, end - start});
    if (end == text.size()) break;
    // Skips a whole run of delimiters: "a,,b" cut at "," gives the ranges {0, 1} and {3, 1}.
    start = text.find_first_not_of(delimiters, end);
  }
  return ranges;
}

void splitFields(std::string_view text, std::vector<std::string>& pieces,
                 std::string_view delimiters) {
  for (TextRange range : fieldRanges(text, delimiters)) pieces.emplace_back(range.in(text));
}

}  // namespace relalg
