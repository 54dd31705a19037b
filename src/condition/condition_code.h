// The compiled form of a select condition: what is left of evaluating it once the table's
// columns are known and only the row is not.
//
// The only texts of the evaluation that depend on the row are the truth words of keyword calls,
// and they never hold a "," or a parenthesis. So its shape is fixed by the condition's tree alone
// (condition_syntax.h): which calls are keyword calls, how argument texts fall into pieces, which
// ")" has no open call. What is left per row is a list of steps, one per keyword call whose
// outcome is not fixed, in the order in which their ")" is read. Each step writes a truth value
// into a slot; slots 0 and 1 always hold false and true, so a fixed outcome is simply a reference
// to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table.h"
#include "condition/condition_syntax.h"

namespace relalg {

inline constexpr std::uint32_t kFalseSlot = 0;
inline constexpr std::uint32_t kTrueSlot = 1;

enum class StepKind : std::uint8_t { kEQ, kNEQ, kLT, kLTE, kGT, kGTE, kAND, kOR, kNOT, kFail };

inline bool isComparisonStep(StepKind kind) {
  return kind <= StepKind::kGTE;
}

// A fixed operand text, resolved against the table: a column's value in the row, or a literal.
struct OperandChoice {
  int column = -1;        // >= 0: the row's value in this column
  std::string_view text;  // the literal, or the column's name when column >= 0
};

// One part of a text built per row: a fixed text, or the truth word of a slot.
struct PatternPart {
  static constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);
  std::string_view text;
  std::uint32_t slot = kNoSlot;
};

// An operand of a step.
//
// For a comparison it is a piece of the argument text: plain text (truth is kFalseSlot and both
// choices are equal), a single truth word (choices[0] stands for "false", choices[1] for
// "true", and truth names the slot that picks one), or, rarely, text mixed with truth words,
// built per row from patterns[pattern] and only then looked up among the columns.
// For AND, OR and NOT only `truth` is used: the slot that tells whether the piece is "true"
// (for NOT: whether the argument text is "false" is the negation of it).
struct StepOperand {
  std::uint32_t truth = kFalseSlot;
  OperandChoice choices[2];
  std::int32_t pattern = -1;
};

struct Step {
  StepKind kind;
  std::uint32_t result = kFalseSlot;  // the slot written
  StepOperand left;                   // the only operand of NOT
  StepOperand right;
};

struct ConditionCode {
  std::string tableName;
  std::vector<std::string> columns;
  std::deque<std::string> texts;  // the literal texts the operands and patterns refer to
  std::vector<std::vector<PatternPart>> patterns;
  // In the order in which their ")" is read. A kFail step, if any, is the last one; its error
  // message is `failure`.
  std::vector<Step> steps;
  std::string failure;
  std::uint32_t slotCount = 2;
  std::uint32_t resultSlot = kFalseSlot;  // the condition holds when this slot holds true
  std::size_t valueCount = 0;             // how many values of a row the steps may read
};

// Never throws for a malformed condition: faults become kFail steps.
// `condition` is the tree of the condition's text; the code may view that text, never the tree.
ConditionCode compileCondition(const Table& table, const ConditionSyntax& condition);

// Position of the first column named exactly `name`, or -1.
int findColumn(const std::vector<std::string>& columns, std::string_view name);

}  // namespace relalg
