/*
 * Keeps the keyword texts in one table indexed by the enumerator's value, which lookup by text,
 * naming and the message list all read.
 */
#include "condition/condition_keywords.h"

#include <cstddef>

namespace relalg {

const std::vector<std::string_view>& conditionKeywordTexts() {
  // The order must match the enumeration: "LTE" at index 3 is cast to kLTE.
  static const std::vector<std::string_view> texts = {"EQ",  "NEQ", "LT", "LTE", "GT",
                                                      "GTE", "AND", "OR", "NOT"};
  return texts;
}

std::optional<ConditionKeyword> findConditionKeyword(std::string_view token) {
  // Keywords have two or three bytes; a longer one would need this bound raised.
  if (token.size() < 2 || token.size() > 3) return std::nullopt;
  const std::vector<std::string_view>& texts = conditionKeywordTexts();
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (token == texts[i]) return static_cast<ConditionKeyword>(i);
  return std::nullopt;
}

std::string_view keywordText(ConditionKeyword keyword) {
  return conditionKeywordTexts()[static_cast<std::size_t>(keyword)];
}

std::string conditionKeywordList() {
  std::string list;
  for (std::string_view text : conditionKeywordTexts()) {
    if (!list.empty()) list += ", ";
    list += text;
  }
  return list;
}

}  // namespace relalg
