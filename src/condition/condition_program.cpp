#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "condition/condition_code.h"
#include "condition/condition_evaluator.h"
#include "condition/condition_messages.h"
#include "condition/condition_primitives.h"
#include "condition/condition_tree.h"
#include "row/row_values.h"

namespace relalg {

ConditionProgram::ConditionProgram(const Table& table, const ConditionSyntax& condition)
    : code_(std::make_unique<const ConditionCode>(compileCondition(table, condition))) {
  if (std::optional<ConditionTree> tree = ConditionTree::build(*code_))
    tree_ = std::make_unique<const ConditionTree>(std::move(*tree));
}
ConditionProgram::ConditionProgram(const Table& table, std::string_view condition)
    : ConditionProgram(table, ConditionSyntax(condition)) {}
ConditionProgram::~ConditionProgram() = default;
ConditionProgram::ConditionProgram(ConditionProgram&&) noexcept = default;
ConditionProgram& ConditionProgram::operator=(ConditionProgram&&) noexcept = default;

namespace {

// Room for the row values and slots of ordinary conditions without touching the heap.
constexpr std::size_t kInlineValues = 32;
constexpr std::size_t kInlineSlots = 256;

// Runs the steps of a compiled condition over one row.
class StepRunner {
 public:
  // values[0..found) are the row's first values, found <= code.valueCount.
  StepRunner(const ConditionCode& code, std::string_view row, std::string& error,
             const std::string_view* values, std::size_t found, std::uint8_t* slots)
      : code_(code), row_(row), error_(error), values_(values), slots_(slots), found_(found) {}

  ConditionResult run() {
    slots_[kFalseSlot] = 0;
    slots_[kTrueSlot] = 1;
    for (const Step& step : code_.steps) {
      bool value;
      switch (step.kind) {
        case StepKind::kAND:
          value = slots_[step.left.truth] & slots_[step.right.truth];
          break;
        case StepKind::kOR:
          value = slots_[step.left.truth] | slots_[step.right.truth];
          break;
        case StepKind::kNOT:
          value = !slots_[step.left.truth];
          break;
        case StepKind::kFail:
          error_ = code_.failure;
          return ConditionResult::kError;
        default: {
          std::string_view left, right;
          if (!resolve(step.left, left, 0) || !resolve(step.right, right, 1))
            return ConditionResult::kError;
          value = compare(step.kind, left, right);
          break;
        }
      }
      slots_[step.result] = value;
    }
    return slots_[code_.resultSlot] ? ConditionResult::kTrue : ConditionResult::kFalse;
  }

 private:
  static bool compare(StepKind kind, std::string_view left, std::string_view right) {
    // Equality first looks at the lengths, which mostly settles it without reading the texts.
    if (kind == StepKind::kEQ) return left == right;
    if (kind == StepKind::kNEQ) return left != right;
    int order = compareText(left, right);
    switch (kind) {
      case StepKind::kLT:
        return order < 0;
      case StepKind::kLTE:
        return order <= 0;
      case StepKind::kGT:
        return order > 0;
      default:
        return order >= 0;
    }
  }

  // The text of a comparison operand for this row; false (with the error set) when it names a
  // column the row has no value for.
  bool resolve(const StepOperand& operand, std::string_view& text, int side) {
    if (operand.pattern >= 0) {
      if (!builtTexts_) builtTexts_.emplace();
      return resolvePattern(operand, text, (*builtTexts_)[side]);
    }
    const OperandChoice& choice = operand.choices[slots_[operand.truth]];
    if (choice.column < 0) {
      text = choice.text;
      return true;
    }
    return columnValue(choice.column, choice.text, text);
  }

  bool resolvePattern(const StepOperand& operand, std::string_view& text, std::string& scratch) {
    scratch.clear();
    for (const PatternPart& part : code_.patterns[operand.pattern])
      scratch += part.slot == PatternPart::kNoSlot ? part.text : slots_[part.slot] ? kTrue : kFalse;
    int column = findColumn(code_.columns, scratch);
    if (column < 0) {
      text = scratch;
      return true;
    }
    return columnValue(column, code_.columns[column], text);
  }

  bool columnValue(int column, std::string_view name, std::string_view& text) {
    if (static_cast<std::size_t>(column) >= found_) {
      error_ = shortRowMessage(code_.tableName, row_, name);
      return false;
    }
    text = values_[column];
    return true;
  }

  const ConditionCode& code_;
  std::string_view row_;
  std::string& error_;
  const std::string_view* values_;
  std::uint8_t* slots_;
  std::size_t found_;
  // The texts built from patterns for the two sides of a comparison; made only when needed.
  std::optional<std::array<std::string, 2>> builtTexts_;
};

}  // namespace

std::size_t ConditionProgram::valueCount() const {
  return code_->valueCount;
}

ConditionResult ConditionProgram::evaluate(std::string_view row, std::string& error) const {
  const ConditionCode& code = *code_;
  if (code.valueCount <= kInlineValues) {
    // Left uninitialised: only the values that cutting the row found are read.
    alignas(std::string_view) unsigned char storage[kInlineValues * sizeof(std::string_view)];
    auto* values = reinterpret_cast<std::string_view*>(storage);
    return evaluate(row, values, cutRowValues(row, code.valueCount, values), error);
  }
  std::vector<std::string_view> values(code.valueCount);
  return evaluate(row, values.data(), cutRowValues(row, code.valueCount, values.data()), error);
}

ConditionResult ConditionProgram::evaluate(std::string_view row, const std::string_view* values,
                                           std::size_t found, std::string& error) const {
  const ConditionCode& code = *code_;
  if (code.steps.empty())
    return code.resultSlot == kTrueSlot ? ConditionResult::kTrue : ConditionResult::kFalse;
  if (tree_ != nullptr && found == code.valueCount)
    return tree_->holds(values) ? ConditionResult::kTrue : ConditionResult::kFalse;
  if (code.slotCount <= kInlineSlots) {
    // Left uninitialised, as clearing them would cost more than the steps: a slot is read only
    // after its step wrote it.
    std::uint8_t slots[kInlineSlots];
    return StepRunner(code, row, error, values, found, slots).run();
  }
  std::vector<std::uint8_t> slots(code.slotCount);
  return StepRunner(code, row, error, values, found, slots.data()).run();
}

}  // namespace relalg
