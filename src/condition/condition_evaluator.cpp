#include "condition/condition_evaluator.h"

#include <cstddef>
#include <string>
#include <vector>

#include "base/evaluation_error.h"
#include "condition/condition_keywords.h"
#include "condition/condition_messages.h"
#include "condition/condition_primitives.h"
#include "condition/condition_syntax.h"
#include "row/row_values.h"

namespace relalg {

namespace {

// One evaluation of a condition against one row. The keyword calls are evaluated in the order in
// which their ")" is read, and each one's truth word then stands in the texts around it: in the
// argument text of the call that holds it, and in the text left at the end.
class ConditionPass {
 public:
  ConditionPass(const Table& table, std::string_view row, std::string_view condition)
      : table_(table), row_(row), syntax_(condition), words_(syntax_.nodes().size()) {}

  bool run() {
    syntax_.walk([](std::size_t) {},
                 [&](std::size_t index) {
                   const SyntaxNode& node = syntax_.node(index);
                   if (node.kind == SyntaxKind::kKeywordCall && node.closed)
                     words_[index] = evaluateCall(index);
                 });
    if (syntax_.strayClose() != std::string_view::npos)
      throw EvaluationError(unmatchedCloseMessage(syntax_.text()));
    return textOf(syntax_.stretch(syntax_.node(syntax_.resultArgument()))) == kTrue;
  }

 private:
  // The stretch's text for this row: its bytes with the truth words put in.
  std::string textOf(SyntaxStretch stretch) const {
    return syntax_.textWith(stretch, [this](std::size_t call) { return words_[call]; });
  }

  std::string_view evaluateCall(std::size_t call) {
    ConditionKeyword keyword = syntax_.node(call).keyword;
    if (keyword == ConditionKeyword::kNOT) return evalNOT(textOf(syntax_.argumentText(call)));
    // The first two pieces that are not empty; the others are ignored.
    std::string pieces[2];
    std::size_t found = 0;
    for (SyntaxStretch piece : syntax_.pieces(call)) {
      if (piece.empty()) continue;
      pieces[found++] = textOf(piece);
      if (found == 2) break;
    }
    if (found < 2)
      throw EvaluationError(tooFewArgumentsMessage(keywordText(keyword), syntax_.text()));
    if (keyword == ConditionKeyword::kAND) return evalAND(pieces[0], pieces[1]);
    if (keyword == ConditionKeyword::kOR) return evalOR(pieces[0], pieces[1]);
    std::string_view left = operand(pieces[0]);
    std::string_view right = operand(pieces[1]);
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
  ConditionSyntax syntax_;
  std::vector<std::string_view> words_;  // the truth word of each keyword call evaluated
  std::vector<std::string_view> values_;
  bool valuesCut_ = false;
};

}  // namespace

bool evaluateCondition(const Table& table, std::string_view row, std::string_view condition) {
  return ConditionPass(table, row, condition).run();
}

}  // namespace relalg
