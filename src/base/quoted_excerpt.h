// A text quoted for a diagnostic, cut short when it is long: a row or a whole block of noise
// must not fill the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/quoted.h"

namespace relalg {

// quoted(text) when the text has at most `limit` bytes, else its first `limit` bytes quoted and
// followed by "..."; a multi-byte character the cut would split is left out whole.
inline std::string quotedExcerpt(std::string_view text, std::size_t limit = 60) {
  if (text.size() <= limit) return quoted(text);
  return quoted(text.substr(0, characterStart(text, limit))) + "...";
}

}  // namespace relalg
