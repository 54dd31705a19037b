// The nine condition primitives: pure functions on texts that give a truth word.
//
// Comparisons use text order: bytes as unsigned values, a proper prefix first ("10" < "9",
// "Z" < "a", "ab" < "abc"). The connectives recognise truth words by exact equality.
#pragma once

#include <string_view>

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
