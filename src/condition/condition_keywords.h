// The nine condition keywords and how a token is recognised as one of them.
//
// A token is a keyword only when it equals one exactly: same length, same bytes, letter case
// included, so "eq", " EQ" and "EQ " are ordinary text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace relalg {

enum class ConditionKeyword : std::uint8_t { kEQ, kNEQ, kLT, kLTE, kGT, kGTE, kAND, kOR, kNOT };

std::optional<ConditionKeyword> findConditionKeyword(std::string_view token);

std::string_view keywordText(ConditionKeyword keyword);

inline bool isComparison(ConditionKeyword keyword) {
  return keyword <= ConditionKeyword::kGTE;
}

}  // namespace relalg
