#include "condition/condition_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "condition/condition_keywords.h"
#include "condition/condition_primitives.h"
#include "condition/condition_syntax.h"

namespace relalg {

namespace {

constexpr std::size_t kLongestCheckedName = 64;

bool isUpperCaseName(std::string_view name) {
  bool letter = false;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (!(c >= '0' && c <= '9') && c != '_') {
      return false;
    }
  }
  return letter;
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string_view trimmedSpaces(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Walks the condition's tree in text order: a call that is no keyword call is looked at where
// its "(" is read, a keyword call where its ")" is, and what is left at the end last.
class ConditionReviewer {
 public:
  ConditionReviewer(const Table& table, const ConditionSyntax& syntax)
      : table_(table), syntax_(syntax) {}

  ConditionReview run() {
    syntax_.walk([&](std::size_t index) { enter(index); },
                 [&](std::size_t index) { leave(index); });
    // A ")" that closes no call is an error the select reports itself.
    if (syntax_.strayClose() == std::string_view::npos && !syntax_.hasUnclosedCall()) checkResult();
    return std::move(review_);
  }

 private:
  void note(std::string message, std::size_t at) {
    review_.notes.push_back({std::move(message), at});
  }

  void enter(std::size_t index) {
    const SyntaxNode& node = syntax_.node(index);
    if (node.kind == SyntaxKind::kArgument && node.parent == 0 && index != 1) {
      // A comma outside every call: only the text after the last one decides.
      topLevelComma_ = node.begin - 1;
      notedCalls_.clear();
    } else if (node.kind == SyntaxKind::kOtherCall && syntax_.startsItsArgument(index)) {
      // (The name of a call glued to an earlier one holds that call's text, and is never taken
      // for a keyword.)
      if (checkCallName(syntax_.name(node), node.begin)) notedCalls_.push_back(index);
    }
  }

  void leave(std::size_t index) {
    const SyntaxNode& node = syntax_.node(index);
    if (node.kind != SyntaxKind::kKeywordCall || !node.closed) return;
    // What follows from a call already noted is not noted again.
    if (!holdsNotedCall(index)) checkKeywordCall(index);
    // The call's text is now its truth word, and a call noted in it no longer shows.
    while (holdsNotedCall(index)) notedCalls_.pop_back();
  }

  // A noted call inside the node, not inside a keyword call in it.
  bool holdsNotedCall(std::size_t index) const {
    return !notedCalls_.empty() && notedCalls_.back() > index;
  }

  // The stretch as the user would recognise it: each truth word of an inner call as "...".
  std::string shown(SyntaxStretch stretch) const {
    return syntax_.textWith(stretch, [](std::size_t) { return "..."; });
  }

  // A call that is no keyword call is plain text, which is never "true". True when noted. `at`:
  // where its name starts (its "(" when it has none).
  bool checkCallName(std::string_view name, std::size_t at) {
    // Only short names can be meant as keywords; looking at every long one could take as long as
    // the condition for each call in it.
    if (name.size() > kLongestCheckedName) return false;
    if (name.empty()) {
      note(
          "parentheses without a keyword before them make plain text of what they hold, and "
          "plain text never holds",
          at);
      return true;
    }
    std::string upper = upperCase(name);
    if (findConditionKeyword(trimmedSpaces(name)) && trimmedSpaces(name) != name) {
      note(quotedExcerpt(name) +
               " is not a condition keyword: a keyword must be followed directly by "
               "\"(\"; the call is plain text and never holds",
           at);
    } else if (findConditionKeyword(upper)) {
      note(quotedExcerpt(name) +
               " is not a condition keyword (keywords are upper case); the call is "
               "plain text and never holds; did you mean " +
               quotedExcerpt(upper) + "?",
           at);
    } else if (isUpperCaseName(name)) {
      std::optional<std::string> near = nearestName(name, conditionKeywordTexts());
      note(quotedExcerpt(name) +
               " is not a condition keyword; the call is plain text and never holds; " +
               (near ? "did you mean " + quotedExcerpt(*near) + "?"
                     : "the keywords are " + conditionKeywordList()),
           at);
    } else {
      return false;
    }
    return true;
  }

  void checkKeywordCall(std::size_t call) {
    ConditionKeyword keyword = syntax_.node(call).keyword;
    std::size_t at = syntax_.node(call).begin;
    std::string_view name = keywordText(keyword);
    std::vector<SyntaxStretch> all = syntax_.pieces(call);
    if (keyword == ConditionKeyword::kNOT) {
      if (all.size() > 1)
        note("NOT takes its whole argument text " +
                 quotedExcerpt(shown(syntax_.argumentText(call))) +
                 ", which is never exactly \"false\", so NOT of it never holds",
             at);
      return;
    }
    std::vector<SyntaxStretch> pieces;  // the pieces that are not empty
    for (SyntaxStretch piece : all)
      if (!piece.empty()) pieces.push_back(piece);
    if (pieces.size() < 2) return;  // an error the select reports itself
    if (pieces.size() > 2) {
      SyntaxStretch ignored{pieces[2].begin, syntax_.argumentText(call).end};
      note(std::string(name) + " uses its first two arguments; " + quotedExcerpt(shown(ignored)) +
               " is ignored",
           syntax_.holdsKeywordCall(ignored) ? at : ignored.begin);
    }
    if (keyword == ConditionKeyword::kAND || keyword == ConditionKeyword::kOR) {
      for (SyntaxStretch stretch : {pieces[0], pieces[1]}) {
        if (syntax_.holdsKeywordCall(stretch)) continue;
        std::string_view piece = syntax_.bytes(stretch);
        if (piece == kTrue || piece == kFalse) continue;
        note(std::string(name) + " reads its arguments as truth words, and " +
                 quotedExcerpt(piece) +
                 " is neither a comparison nor \"true\" or \"false\", so it never counts as "
                 "true",
             stretch.begin);
      }
      return;
    }
    checkComparison(keyword, at, pieces[0], pieces[1]);
  }

  void checkComparison(ConditionKeyword keyword, std::size_t at, SyntaxStretch leftStretch,
                       SyntaxStretch rightStretch) {
    bool leftTruth = syntax_.holdsKeywordCall(leftStretch);
    bool rightTruth = syntax_.holdsKeywordCall(rightStretch);
    bool anyTruth = leftTruth || rightTruth;
    std::string_view left = syntax_.bytes(leftStretch);
    std::string_view right = syntax_.bytes(rightStretch);
    int leftColumn = leftTruth ? -1 : table_.columnIndex(left);
    int rightColumn = rightTruth ? -1 : table_.columnIndex(right);
    bool nearNoted = false;
    for (auto [piece, column, truth, begin] :
         {std::tuple{left, leftColumn, leftTruth, leftStretch.begin},
          std::tuple{right, rightColumn, rightTruth, rightStretch.begin}}) {
      if (column >= 0 || truth) continue;
      std::optional<std::string> near = nearestName(piece, table_.columns);
      if (!near) continue;
      nearNoted = true;
      note(quotedExcerpt(piece) + " names no column of " + quotedExcerpt(table_.name) +
               ", so it is compared as the literal text it is; did you mean " +
               quotedExcerpt(*near) + "?",
           begin);
    }
    std::string call = std::string(keywordText(keyword)) + "(" + shown(leftStretch) + "," +
                       shown(rightStretch) + ")";
    if (!anyTruth && leftColumn < 0 && rightColumn < 0 && !nearNoted)
      note(call + " compares two texts that name no column of " + quotedExcerpt(table_.name) +
               ", so it is the same for every row",
           leftStretch.begin);
    if (!anyTruth && keyword == ConditionKeyword::kEQ && (leftColumn < 0) != (rightColumn < 0)) {
      bool columnLeft = leftColumn >= 0;
      review_.literals.push_back({call, columnLeft ? rightStretch.begin : leftStretch.begin,
                                  columnLeft ? leftColumn : rightColumn,
                                  std::string(columnLeft ? right : left)});
    }
    if (anyTruth || !isOrdering(keyword)) return;
    auto numericColumn = [&](int column) {
      return column >= 0 && isNumericTypeWord(table_.types[static_cast<std::size_t>(column)]);
    };
    auto numberLike = [&](std::string_view piece, int column) {
      return numericColumn(column) || (column < 0 && isDigitString(piece));
    };
    if ((numericColumn(leftColumn) || numericColumn(rightColumn)) && numberLike(left, leftColumn) &&
        numberLike(right, rightColumn))
      review_.orderings.push_back(
          {call, at, leftColumn, rightColumn, std::string(left), std::string(right)});
  }

  static bool isOrdering(ConditionKeyword keyword) {
    return keyword == ConditionKeyword::kLT || keyword == ConditionKeyword::kLTE ||
           keyword == ConditionKeyword::kGT || keyword == ConditionKeyword::kGTE;
  }

  // What is left decides: the condition holds only where it is exactly "true".
  void checkResult() {
    if (!notedCalls_.empty()) return;
    SyntaxStretch stretch = syntax_.stretch(syntax_.node(syntax_.resultArgument()));
    std::string_view result = syntax_.bytes(stretch);
    // The keyword calls in it, of which the last one.
    std::size_t calls = 0;
    std::size_t lastCall = 0;
    syntax_.forEachPart(
        stretch, [](std::size_t, std::size_t) {},
        [&](std::size_t call) {
          ++calls;
          lastCall = call;
        });
    bool onlyOneCall = calls == 1 && syntax_.node(lastCall).begin == stretch.begin &&
                       syntax_.node(lastCall).end == stretch.end;
    if ((calls == 0 && (result == kTrue || result == kFalse)) || onlyOneCall) {
      if (topLevelComma_)
        note(
            "the condition has a \",\" outside every call: only the text after the last one "
            "decides",
            calls > 0 ? *topLevelComma_ : stretch.begin);
      return;
    }
    if (result.empty()) {
      note("the condition is empty, so it holds for no row", topLevelComma_.value_or(0));
      return;
    }
    if (calls > 0) {
      note("text around the condition's calls, " + quotedExcerpt(shown(stretch)) +
               ", makes it plain text that never holds",
           // The text after the last call, or the call when nothing follows it.
           syntax_.node(lastCall).end < stretch.end ? syntax_.node(lastCall).end
                                                    : syntax_.node(lastCall).begin);
      return;
    }
    std::optional<std::string> near =
        nearestName(result, std::vector<std::string_view>{kTrue, kFalse});
    note("the condition " + quotedExcerpt(result) +
             " is neither a keyword call nor \"true\" or \"false\", so it holds for no row" +
             (near ? "; did you mean " + quotedExcerpt(*near) + "?" : std::string()),
         stretch.begin);
  }

  const Table& table_;
  const ConditionSyntax& syntax_;
  ConditionReview review_;
  // The calls a note was given about, in text order, that the text left so far still holds.
  std::vector<std::size_t> notedCalls_;
  std::optional<std::size_t> topLevelComma_;  // the last "," outside every call
};

}  // namespace

ConditionReview reviewCondition(const Table& table, const ConditionSyntax& condition) {
  return ConditionReviewer(table, condition).run();
}

ConditionReview reviewCondition(const Table& table, std::string_view condition) {
  return reviewCondition(table, ConditionSyntax(condition));
}

bool isNumericTypeWord(std::string_view type) {
  static constexpr std::array<std::string_view, 20> kWords = {
      "int",    "integer", "bigint", "smallint", "tinyint", "mediumint", "int2",
      "int4",   "int8",    "number", "numeric",  "decimal", "dec",       "float",
      "float4", "float8",  "double", "real",     "serial",  "money"};
  std::string lower(type);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::find(kWords.begin(), kWords.end(), lower) != kWords.end();
}

bool isDigitString(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace relalg
