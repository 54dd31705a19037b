// Cutting texts into pieces at delimiter characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace relalg {

// A part of a text: `size` bytes from `offset`.
struct TextRange {
  std::size_t offset = 0;
  std::size_t size = 0;

  std::string_view in(std::string_view text) const { return text.substr(offset, size); }
  std::size_t end() const { return offset + size; }
};

// The maximal runs of characters of `text` that are not in `delimiters`, in order. Each character
// of `delimiters` separates on its own. Leading, trailing and repeated delimiters give no empty
// piece.
std::vector<TextRange> fieldRanges(std::string_view text, std::string_view delimiters);

// Appends the same runs to `pieces` as texts. `pieces` is not cleared first.
void splitFields(std::string_view text, std::vector<std::string>& pieces,
                 std::string_view delimiters);

}  // namespace relalg
