// The nine condition keywords and how a token is recognised as one of them. Their texts live
// here only.
//
// A token is a keyword only when it equals one exactly: same length, same bytes, letter case
// included, so "eq", " EQ" and "EQ " are ordinary text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relalg {

enum class ConditionKeyword : std::uint8_t { kEQ, kNEQ, kLT, kLTE, kGT, kGTE, kAND, kOR, kNOT };

std::optional<ConditionKeyword> findConditionKeyword(std::string_view token);

std::string_view keywordText(ConditionKeyword keyword);

// The texts of all nine, in the order of the enumeration.
const std::vector<std::string_view>& conditionKeywordTexts();

// "EQ, NEQ, LT, LTE, GT, GTE, AND, OR, NOT", for messages.
std::string conditionKeywordList();

inline bool isComparison(ConditionKeyword keyword) {
  return keyword <= ConditionKeyword::kGTE;
}

}  // namespace relalg
