// The nine condition primitives: pure functions on texts that give a truth word.
//
// Comparisons use text order: bytes as unsigned values, a proper prefix first ("10" < "9",
// "Z" < "a", "ab" < "abc"). The connectives recognise truth words by exact equality.
#pragma once

#include <cstddef>
#include <string_view>

namespace relalg {

// Text order: negative, zero or positive as left sorts before, equal to or after right. Values
// are short, so a plain loop beats a library call.
inline int compareText(std::string_view left, std::string_view right) {
  std::size_t common = left.size() < right.size() ? left.size() : right.size();
  for (std::size_t i = 0; i < common; ++i) {
    unsigned char a = static_cast<unsigned char>(left[i]);
    unsigned char b = static_cast<unsigned char>(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

std::string_view evalEQ(std::string_view left, std::string_view right);
std::string_view evalNEQ(std::string_view left, std::string_view right);
std::string_view evalLT(std::string_view left, std::string_view right);
std::string_view evalLTE(std::string_view left, std::string_view right);
std::string_view evalGT(std::string_view left, std::string_view right);
std::string_view evalGTE(std::string_view left, std::string_view right);
std::string_view evalAND(std::string_view first, std::string_view second);
std::string_view evalOR(std::string_view first, std::string_view second);
std::string_view evalNOT(std::string_view operand);

}  // namespace relalg
