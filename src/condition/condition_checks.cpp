#include "condition/condition_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "condition/argument_pieces.h"
#include "condition/condition_keywords.h"
#include "condition/condition_primitives.h"

namespace relalg {

namespace {

// Stands in the scan's text for the truth word of a keyword call, which depends on the row.
constexpr char kTruthByte = '\0';

constexpr std::size_t kLongestCheckedName = 64;

constexpr std::string_view kKeywordList = "EQ, NEQ, LT, LTE, GT, GTE, AND, OR, NOT";

const std::vector<std::string_view>& keywordTexts() {
  static const std::vector<std::string_view> texts = {"EQ",  "NEQ", "LT", "LTE", "GT",
                                                      "GTE", "AND", "OR", "NOT"};
  return texts;
}

bool holdsTruth(std::string_view text) {
  return text.find(kTruthByte) != std::string_view::npos;
}

// A text of the scan as the user would recognise it: each truth word of an inner call as "...".
std::string shown(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == kTruthByte)
      result += "...";
    else
      result += c;
  }
  return result;
}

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

struct OpenCall {
  std::optional<ConditionKeyword> keyword;
  std::size_t start;           // where the call's text begins in the buffer
  std::size_t argumentsStart;  // just after its "("
};

class ConditionReviewer {
 public:
  ConditionReviewer(const Table& table, std::string_view condition)
      : table_(table), condition_(condition) {}

  ConditionReview run() {
    for (std::size_t at = 0; at < condition_.size(); ++at) {
      char c = condition_[at];
      if (c == '(') {
        open(at);
      } else if (c == ',') {
        separate(at);
      } else if (c == ')') {
        if (calls_.empty()) return std::move(review_);  // an error the select reports itself
        close(at);
      } else {
        append(c, at);
      }
    }
    if (calls_.empty()) checkResult();
    return std::move(review_);
  }

 private:
  void note(std::string message, std::size_t at) {
    review_.notes.push_back({std::move(message), at});
  }

  void append(char c, std::size_t at) {
    buffer_ += c;
    origin_.push_back(at);
  }

  // Where a text of the buffer starts in the condition.
  std::size_t originOf(std::string_view text) const {
    return origin_[static_cast<std::size_t>(text.data() - buffer_.data())];
  }

  void open(std::size_t at) {
    std::string_view token = std::string_view(buffer_).substr(tokenStart_);
    std::optional<ConditionKeyword> keyword = findConditionKeyword(token);
    if (!keyword) {
      if (checkCallName(token, token.empty() ? at : origin_[tokenStart_]))
        notedCalls_.push_back(tokenStart_);
      append('(', at);
    }
    calls_.push_back({keyword, tokenStart_, buffer_.size()});
    tokenStart_ = buffer_.size();
  }

  void separate(std::size_t at) {
    if (calls_.empty()) {
      // Only the text after the last such comma decides.
      topLevelComma_ = at;
      buffer_.clear();
      origin_.clear();
      notedCalls_.clear();
      tokenStart_ = 0;
      return;
    }
    append(',', at);
    tokenStart_ = buffer_.size();
  }

  void close(std::size_t at) {
    OpenCall call = calls_.back();
    calls_.pop_back();
    if (!call.keyword) {
      append(')', at);
    } else {
      // The truth word stands where the call's keyword stood.
      std::size_t keywordAt = origin_[call.start];
      // What follows from a call already noted is not noted again.
      if (!holdsNotedCall(call.argumentsStart))
        checkKeywordCall(*call.keyword, keywordAt,
                         std::string_view(buffer_).substr(call.argumentsStart));
      buffer_.resize(call.start);
      origin_.resize(call.start);
      append(kTruthByte, keywordAt);
      while (!notedCalls_.empty() && notedCalls_.back() >= call.start) notedCalls_.pop_back();
    }
    tokenStart_ = call.start;
  }

  bool holdsNotedCall(std::size_t from) const {
    return !notedCalls_.empty() && notedCalls_.back() >= from;
  }

  // A call that is no keyword call is plain text, which is never "true". True when noted. `at`:
  // where its name starts, or its "(" when it has none.
  bool checkCallName(std::string_view name, std::size_t at) {
    // Only short names can be meant as keywords; looking at every long one could take as long as
    // the condition for each call in it.
    if (name.size() > kLongestCheckedName || holdsTruth(name)) return false;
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
      std::optional<std::string> near = nearestName(name, keywordTexts());
      note(quotedExcerpt(name) +
               " is not a condition keyword; the call is plain text and never holds; " +
               (near ? "did you mean " + quotedExcerpt(*near) + "?"
                     : "the keywords are " + std::string(kKeywordList)),
           at);
    } else {
      return false;
    }
    return true;
  }

  // `at`: where the call's keyword starts.
  void checkKeywordCall(ConditionKeyword keyword, std::size_t at, std::string_view arguments) {
    std::string_view name = keywordText(keyword);
    if (keyword == ConditionKeyword::kNOT) {
      if (arguments.find(',') != std::string_view::npos)
        note("NOT takes its whole argument text " + quotedExcerpt(shown(arguments)) +
                 ", which is never exactly \"false\", so NOT of it never holds",
             at);
      return;
    }
    LeadingPieces pieces = leadingPieces(arguments);
    if (pieces.count < 2) return;  // an error the select reports itself
    std::size_t restStart =
        static_cast<std::size_t>(pieces.second.data() - arguments.data()) + pieces.second.size();
    std::string_view rest = arguments.substr(restStart);
    if (rest.find_first_not_of(',') != std::string_view::npos) {
      std::string_view ignored = rest.substr(rest.find_first_not_of(','));
      note(std::string(name) + " uses its first two arguments; " + quotedExcerpt(shown(ignored)) +
               " is ignored",
           holdsTruth(ignored) ? at : originOf(ignored));
    }
    if (keyword == ConditionKeyword::kAND || keyword == ConditionKeyword::kOR) {
      for (std::string_view piece : {pieces.first, pieces.second}) {
        if (holdsTruth(piece) || piece == kTrue || piece == kFalse) continue;
        note(std::string(name) + " reads its arguments as truth words, and " +
                 quotedExcerpt(piece) +
                 " is neither a comparison nor \"true\" or \"false\", so it never counts as "
                 "true",
             originOf(piece));
      }
      return;
    }
    checkComparison(keyword, at, pieces.first, pieces.second);
  }

  void checkComparison(ConditionKeyword keyword, std::size_t at, std::string_view left,
                       std::string_view right) {
    bool anyTruth = holdsTruth(left) || holdsTruth(right);
    int leftColumn = holdsTruth(left) ? -1 : table_.columnIndex(left);
    int rightColumn = holdsTruth(right) ? -1 : table_.columnIndex(right);
    bool nearNoted = false;
    for (auto [piece, column] : {std::pair{left, leftColumn}, std::pair{right, rightColumn}}) {
      if (column >= 0 || holdsTruth(piece)) continue;
      std::optional<std::string> near = nearestName(piece, table_.columns);
      if (!near) continue;
      nearNoted = true;
      note(quotedExcerpt(piece) + " names no column of " + quotedExcerpt(table_.name) +
               ", so it is compared as the literal text it is; did you mean " +
               quotedExcerpt(*near) + "?",
           originOf(piece));
    }
    std::string call =
        std::string(keywordText(keyword)) + "(" + shown(left) + "," + shown(right) + ")";
    if (!anyTruth && leftColumn < 0 && rightColumn < 0 && !nearNoted)
      note(call + " compares two texts that name no column of " + quotedExcerpt(table_.name) +
               ", so it is the same for every row",
           originOf(left));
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
    std::string_view result(buffer_);
    if (holdsNotedCall(0)) return;
    if (result == kTrue || result == kFalse || result == std::string_view(&kTruthByte, 1)) {
      if (topLevelComma_)
        note(
            "the condition has a \",\" outside every call: only the text after the last one "
            "decides",
            holdsTruth(result) ? *topLevelComma_ : origin_[0]);
      return;
    }
    if (result.empty()) {
      note("the condition is empty, so it holds for no row", topLevelComma_.value_or(0));
      return;
    }
    if (holdsTruth(result)) {
      // The text after the last call, or the call when nothing follows it.
      std::size_t after = std::min(result.find_last_of(kTruthByte) + 1, result.size() - 1);
      note("text around the condition's calls, " + quotedExcerpt(shown(result)) +
               ", makes it plain text that never holds",
           origin_[after]);
      return;
    }
    std::optional<std::string> near =
        nearestName(result, std::vector<std::string_view>{kTrue, kFalse});
    note("the condition " + quotedExcerpt(result) +
             " is neither a keyword call nor \"true\" or \"false\", so it holds for no row" +
             (near ? "; did you mean " + quotedExcerpt(*near) + "?" : std::string()),
         origin_[0]);
  }

  const Table& table_;
  std::string_view condition_;
  ConditionReview review_;
  std::string buffer_;
  std::vector<std::size_t> origin_;  // where each byte of the buffer stands in the condition
  std::size_t tokenStart_ = 0;
  std::vector<OpenCall> calls_;
  // Where the calls a note was given about start in the buffer, ascending: text is only ever
  // appended to the buffer or cut back to where a call starts.
  std::vector<std::size_t> notedCalls_;
  std::optional<std::size_t> topLevelComma_;  // the last "," outside every call
};

}  // namespace

ConditionReview reviewCondition(const Table& table, std::string_view condition) {
  return ConditionReviewer(table, condition).run();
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
