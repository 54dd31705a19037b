// The pieces of a keyword call's argument text that the call looks at.
//
// The argument text is cut at every "," and empty pieces vanish, the same cut that splitFields
// makes: "EQ(,a)" has the single piece "a", and a rebuilt call "f(x,y)" inside the argument text
// falls apart at its comma. Comparisons, AND and OR use the first two pieces and ignore the rest.
#pragma once

#include <cstddef>
#include <string_view>

namespace relalg {

struct LeadingPieces {
  std::size_t count = 0;  // 0, 1 or 2: how many of first and second were found
  std::string_view first;
  std::string_view second;
};

// The views point into `text`.
inline LeadingPieces leadingPieces(std::string_view text) {
  LeadingPieces pieces;
  std::size_t at = 0;
  while (pieces.count < 2) {
    while (at < text.size() && text[at] == ',') ++at;
    if (at == text.size()) break;
    std::size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    (pieces.count == 0 ? pieces.first : pieces.second) = text.substr(at, end - at);
    ++pieces.count;
    at = end;
  }
  return pieces;
}

}  // namespace relalg
