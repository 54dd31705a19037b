#include "condition/condition_evaluator.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "base/evaluation_error.h"
#include "condition/argument_pieces.h"
#include "condition/condition_keywords.h"
#include "condition/condition_messages.h"
#include "condition/condition_primitives.h"
#include "row/row_values.h"

namespace relalg {

bool isConditionKeyword(std::string_view token) {
  return findConditionKeyword(token).has_value();
}

namespace {

// An open call. The text of all open calls lives in one buffer: a call that is not a keyword
// call occupies "name(" followed by its arguments joined by ",", so closing it only appends ")";
// a keyword call's text is replaced by its truth word when it closes. This keeps the pass linear
// however deep calls nest.
struct OpenCall {
  std::optional<ConditionKeyword> keyword;
  std::size_t start;           // where the call's text begins in the buffer
  std::size_t argumentsStart;  // where its argument text begins
};

// One evaluation of a condition against one row.
class ConditionPass {
 public:
  ConditionPass(const Table& table, std::string_view row, std::string_view condition)
      : table_(table), row_(row), condition_(condition) {}

  bool run() {
    std::size_t at = 0;
    while (at < condition_.size()) {
      char c = condition_[at];
      if (c == '(') {
        open();
      } else if (c == ',') {
        separate();
      } else if (c == ')') {
        close();
      } else {
        std::size_t end = condition_.find_first_of("(,)", at);
        if (end == std::string_view::npos) end = condition_.size();
        buffer_.append(condition_.substr(at, end - at));
        at = end;
        continue;
      }
      ++at;
    }
    return token() == kTrue;
  }

 private:
  std::string_view token() const { return std::string_view(buffer_).substr(tokenStart_); }

  void open() {
    std::optional<ConditionKeyword> keyword = findConditionKeyword(token());
    if (!keyword) buffer_ += '(';
    calls_.push_back({keyword, tokenStart_, buffer_.size()});
    tokenStart_ = buffer_.size();
  }

  void separate() {
    if (calls_.empty()) {
      // A comma outside every call: what came before can no longer matter, as a ")" without
      // an open call is an error whatever precedes it.
      buffer_.clear();
      tokenStart_ = 0;
      return;
    }
    buffer_ += ',';
    tokenStart_ = buffer_.size();
  }

  void close() {
    if (calls_.empty()) throw EvaluationError(unmatchedCloseMessage(condition_));
    OpenCall call = calls_.back();
    calls_.pop_back();
    if (!call.keyword) {
      buffer_ += ')';
    } else {
      std::string_view arguments = std::string_view(buffer_).substr(call.argumentsStart);
      std::string_view word = evaluateCall(*call.keyword, arguments);
      buffer_.resize(call.start);
      buffer_ += word;
    }
    tokenStart_ = call.start;
  }

  std::string_view evaluateCall(ConditionKeyword keyword, std::string_view arguments) {
    if (keyword == ConditionKeyword::kNOT) return evalNOT(arguments);
    LeadingPieces pieces = leadingPieces(arguments);
    if (pieces.count < 2)
      throw EvaluationError(tooFewArgumentsMessage(keywordText(keyword), condition_));
    if (keyword == ConditionKeyword::kAND) return evalAND(pieces.first, pieces.second);
    if (keyword == ConditionKeyword::kOR) return evalOR(pieces.first, pieces.second);
    std::string_view left = operand(pieces.first);
    std::string_view right = operand(pieces.second);
    switch (keyword) {
      case ConditionKeyword::kEQ:
        return evalEQ(left, right);
      case ConditionKeyword::kNEQ:
        return evalNEQ(left, right);
      case ConditionKeyword::kLT:
        return evalLT(left, right);
      case ConditionKeyword::kLTE:
        return evalLTE(left, right);
      case ConditionKeyword::kGT:
        return evalGT(left, right);
      default:
        return evalGTE(left, right);
    }
  }

  // A piece that names a column stands for the row's value in it; any other piece is compared
  // as the text it is.
  std::string_view operand(std::string_view piece) {
    int column = table_.columnIndex(piece);
    if (column < 0) return piece;
    if (!valuesCut_) {
      values_.resize(table_.columns.size());
      values_.resize(cutRowValues(row_, values_.size(), values_.data()));
      valuesCut_ = true;
    }
    if (static_cast<std::size_t>(column) >= values_.size())
      throw EvaluationError(shortRowMessage(table_.name, row_, piece));
    return values_[column];
  }

  const Table& table_;
  std::string_view row_;
  std::string_view condition_;
  std::string buffer_;
  std::size_t tokenStart_ = 0;  // the current token is buffer_[tokenStart_, end)
  std::vector<OpenCall> calls_;
  std::vector<std::string_view> values_;
  bool valuesCut_ = false;
};

}  // namespace

bool evaluateCondition(const Table& table, std::string_view row, std::string_view condition) {
  return ConditionPass(table, row, condition).run();
}

}  // namespace relalg
