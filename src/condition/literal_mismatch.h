// What a literal that equals no value of a column probably meant. Values are texts compared byte
// by byte, so a literal written as a user would write it elsewhere matches nothing: with quotes
// ('sales'), with spaces around it ("sales "), or as the same number written otherwise than the
// column writes it (01200 or 1200.00 for 1200); or the column's values carry trailing spaces that
// the literal lacks ("ann " for ann).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relalg {

// Why `value` is probably what `literal` meant though they differ, as a phrase that says what the
// value is ("the literal without its quotes (...)"); none when they are equal or unrelated.
std::optional<std::string> literalMeant(std::string_view literal, std::string_view value);

// The same for one literal and many values.
class LiteralMatcher {
 public:
  explicit LiteralMatcher(std::string literal);
  std::optional<std::string> meant(std::string_view value) const;

 private:
  std::string literal_;
  std::optional<std::string> number_;  // the literal's number, as numbers are compared
};

}  // namespace relalg
