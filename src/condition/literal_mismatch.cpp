/*
 * Compares a literal with a column value it does not equal and names the first difference in
 * spelling that explains it. The tests run in a fixed order: quotes, blanks around the literal,
 * number spelling, blanks after the value. The literal's number is worked out once, when the
 * matcher is made, so that many values can be tested against it.
 */
#include "condition/literal_mismatch.h"

#include <algorithm>
#include <utility>

namespace relalg {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number as a column of numbers may write it: an optional sign, digits, and digits
// after one ".". The same number in one spelling: no "+", no leading zeros, no trailing zeros
// after the "." and no "." without digits after it. None for any other text.
std::optional<std::string> numberSpelling(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Without a "." the whole text is the integer part. A second "." falls into the fraction and
  // fails the digit test, so "1.2.3" is no number.
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Digits are required before the "." but not after it: ".5" gives none, "5." gives "5", and
  // "-007.50" gives "-7.5".
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), isDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), isDigit))
    return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  std::string spelling;
  // Zero has no sign.
  if (negative && (whole != "0" || !fraction.empty())) spelling += '-';
  spelling += whole;
  if (!fraction.empty()) {
    spelling += '.';
    spelling += fraction;
  }
  return spelling;
}

}  // namespace

std::optional<std::string> literalMeant(std::string_view literal, std::string_view value) {
  return LiteralMatcher(std::string(literal)).meant(value);
}

// number_ is read from literal_, not from the moved parameter; this relies on literal_ being
// declared first.
LiteralMatcher::LiteralMatcher(std::string literal)
    : literal_(std::move(literal)), number_(numberSpelling(literal_)) {}

std::optional<std::string> LiteralMatcher::meant(std::string_view value) const {
  std::string_view literal = literal_;
  if (literal == value) return std::nullopt;
  // The size test keeps a single quote character from serving as both the opening and the closing
  // quote.
  if (literal.size() >= 2 && (literal.front() == '\'' || literal.front() == '"') &&
      literal.back() == literal.front() && literal.substr(1, literal.size() - 2) == value)
    return "the literal without its quotes (quotes are part of a value: there is no quoting)";
  // A literal of blanks alone trims to nothing, so an empty value is left out here.
  if (!value.empty() && trimmed(literal) == value)
    return "the literal without the spaces around it (spaces are part of a value)";
  // Two empty optionals compare equal, so without the first test two texts that are no numbers
  // would match.
  if (number_ && number_ == numberSpelling(value))
    return "the same number written as the column writes it (values compare as texts)";
  std::string_view valueText = value;
  while (!valueText.empty() && isBlank(valueText.back())) valueText.remove_suffix(1);
  // An empty literal would otherwise match a value made only of blanks.
  if (valueText.size() < value.size() && valueText == literal && !literal.empty())
    return "the literal with spaces after it (spaces in the data are part of the value)";
  return std::nullopt;
}

}  // namespace relalg
