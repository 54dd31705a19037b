#include "condition/condition_keywords.h"

#include <array>
#include <cstddef>

namespace relalg {

namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, 9> kKeywordTexts = {"EQ",  "NEQ", "LT", "LTE", "GT",
                                                           "GTE", "AND", "OR", "NOT"};

}  // namespace

std::optional<ConditionKeyword> findConditionKeyword(std::string_view token) {
  if (token.size() < 2 || token.size() > 3) return std::nullopt;
  for (std::size_t i = 0; i < kKeywordTexts.size(); ++i)
    if (token == kKeywordTexts[i]) return static_cast<ConditionKeyword>(i);
  return std::nullopt;
}

std::string_view keywordText(ConditionKeyword keyword) {
  return kKeywordTexts[static_cast<std::size_t>(keyword)];
}

}  // namespace relalg
