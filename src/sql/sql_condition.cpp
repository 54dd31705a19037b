/*
 * Translates a select condition into a SQL boolean expression. conditionToSql compiles the
 * condition into steps that write truth slots, settles constant outcomes without SQL, and
 * otherwise lets ConditionWriter build the expression backwards from the result slot. truth writes
 * a slot's step and text writes a comparison's operands; they call each other, because an operand
 * may itself depend on a truth value. What cannot be written faithfully or within the limits
 * throws ExportRefusal.
 */
#include "sql/sql_condition.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "condition/condition_code.h"
#include "sql/export_refusal.h"
#include "sql/stored_text.h"
#include "table/quoted.h"

namespace {

// A text built from truth words holds at most this many of them; each doubles the CASE.
constexpr std::size_t kMostTruthWordsInOneText = 6;

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// Expects a comparison: any other kind would fall through to ">=", so truth handles AND, OR and
// NOT before calling it.
std::string_view comparisonOperator(StepKind kind) {
  switch (kind) {
    case StepKind::kEQ:
      return "=";
    case StepKind::kNEQ:
      return "<>";
    case StepKind::kLT:
      return "<";
    case StepKind::kLTE:
      return "<=";
    case StepKind::kGT:
      return ">";
    default:
      return ">=";
  }
}

// Holds references to the compiled code and the columns, and a view of the condition, so these
// must outlive the writer.
class ConditionWriter {
 public:
  ConditionWriter(const ConditionCode& code, std::string_view condition,
                  const std::vector<std::string>& columns, Dialect dialect)
      : code_(code), condition_(condition), columns_(columns), dialect_(dialect) {
    stepOfSlot_.assign(code.slotCount, -1);
    for (std::size_t i = 0; i < code.steps.size(); ++i)
      stepOfSlot_[code.steps[i].result] = static_cast<std::int32_t>(i);
  }

  // The slot's truth as a SQL boolean expression.
  std::string truth(std::uint32_t slot) {
    if (slot == kFalseSlot) return "FALSE";
    if (slot == kTrueSlot) return "TRUE";
    // The constant slots have been answered above, so this lookup is for a slot that a step
    // writes; an unwritten one would hold -1.
    const Step& step = code_.steps[static_cast<std::size_t>(stepOfSlot_[slot])];
    switch (step.kind) {
      case StepKind::kAND:
        return concat({"(", truth(step.left.truth), " AND ", truth(step.right.truth), ")"});
      case StepKind::kOR:
        return concat({"(", truth(step.left.truth), " OR ", truth(step.right.truth), ")"});
      case StepKind::kNOT:
        return concat({"NOT (", truth(step.left.truth), ")"});
      default:
        break;
    }
    // One collation after the left operand is enough: in PostgreSQL an explicit collation on one
    // side governs the whole comparison.
    return concat({text(step.left), byteOrder(dialect_), " ", comparisonOperator(step.kind), " ",
                   text(step.right)});
  }

  // How deep keyword calls nest under the slot's step, its own included.
  std::size_t depth(std::uint32_t slot) {
    // One forward pass is enough because a step comes after the steps whose slots it reads. Slots
    // no step writes keep depth 0, so a plain comparison has depth 1, a NOT around it 2, and an
    // AND over that 3.
    std::vector<std::size_t> depthOfSlot(code_.slotCount, 0);
    for (const Step& step : code_.steps) {
      std::size_t below = 0;
      for (const StepOperand* operand : {&step.left, &step.right}) {
        below = std::max(below, depthOfSlot[operand->truth]);
        // A built text may depend on truth slots through its parts, and these nest just like the
        // operand's own slot.
        if (operand->pattern >= 0)
          for (const PatternPart& part : code_.patterns[operand->pattern])
            if (part.slot != PatternPart::kNoSlot) below = std::max(below, depthOfSlot[part.slot]);
      }
      depthOfSlot[step.result] = below + 1;
    }
    return depthOfSlot[slot];
  }

 private:
  // A comparison operand as a SQL text expression.
  std::string text(const StepOperand& operand) {
    if (operand.pattern >= 0) return builtText(code_.patterns[operand.pattern]);
    // A constant truth selects its choice now, index 1 for true and 0 for false, so no CASE is
    // needed.
    if (operand.truth == kFalseSlot || operand.truth == kTrueSlot)
      return choice(operand.choices[operand.truth == kTrueSlot ? 1 : 0]);
    std::string whenFalse = choice(operand.choices[0]);
    std::string whenTrue = choice(operand.choices[1]);
    return concat(
        {"CASE WHEN ", truth(operand.truth), " THEN ", whenTrue, " ELSE ", whenFalse, " END"});
  }

  std::string choice(const OperandChoice& choice) {
    // The column text goes in unchanged, so the caller must pass columns already written as SQL.
    if (choice.column >= 0) return columns_[static_cast<std::size_t>(choice.column)];
    return literal(choice.text);
  }

  std::string literal(std::string_view text) {
    if (std::optional<std::string> problem = unstorableText(text, dialect_))
      throw ExportRefusal("select: the literal " + quoted(text) + " in the condition " +
                          quoted(condition_) + " " + *problem);
    return quoteLiteral(text);
  }

  // A text made of fixed parts and truth words, which names a column when it is a column's
  // name: a CASE over the truth words, settled part by part.
  std::string builtText(const std::vector<PatternPart>& parts) {
    // Each slot is listed once however often the text repeats it, since its word is the same at
    // every place.
    std::vector<std::uint32_t> slots;
    for (const PatternPart& part : parts)
      if (part.slot != PatternPart::kNoSlot &&
          std::find(slots.begin(), slots.end(), part.slot) == slots.end())
        slots.push_back(part.slot);
    // The CASE has one leaf for each combination of truth values: 6 slots give 64 leaves, and 7
    // are refused.
    if (slots.size() > kMostTruthWordsInOneText)
      throw ExportRefusal("select: the condition " + quoted(condition_) + " builds a text from " +
                          std::to_string(slots.size()) +
                          " truth words; relalg-sql writes such texts with at most " +
                          std::to_string(kMostTruthWordsInOneText));
    std::vector<bool> values(slots.size(), false);
    return builtTextCase(parts, slots, values, 0);
  }

  std::string builtTextCase(const std::vector<PatternPart>& parts,
                            const std::vector<std::uint32_t>& slots, std::vector<bool>& values,
                            std::size_t settled) {
    // With every slot settled the text is known. For a fixed part is_ followed by one slot, the
    // leaves are is_true and is_false; if only is_true names a column, that leaf reads the column
    // and the other is a literal.
    if (settled == slots.size()) {
      std::string text;
      for (const PatternPart& part : parts) {
        if (part.slot == PatternPart::kNoSlot) {
          text += part.text;
        } else {
          auto at = std::find(slots.begin(), slots.end(), part.slot) - slots.begin();
          text += values[static_cast<std::size_t>(at)] ? "true" : "false";
        }
      }
      int column = findColumn(code_.columns, text);
      return column >= 0 ? columns_[static_cast<std::size_t>(column)] : literal(text);
    }
    // values is shared by the whole recursion: each level sets its own entry before going down, so
    // a leaf sees the choices made on its path.
    values[settled] = true;
    std::string whenTrue = builtTextCase(parts, slots, values, settled + 1);
    values[settled] = false;
    std::string whenFalse = builtTextCase(parts, slots, values, settled + 1);
    return concat(
        {"CASE WHEN ", truth(slots[settled]), " THEN ", whenTrue, " ELSE ", whenFalse, " END"});
  }

  const ConditionCode& code_;
  std::string_view condition_;
  const std::vector<std::string>& columns_;
  Dialect dialect_;
  std::vector<std::int32_t> stepOfSlot_;
};

}  // namespace

SqlCondition conditionToSql(const Table& source, std::string_view condition,
                            const std::vector<std::string>& columns, Dialect dialect) {
  ConditionCode code = compileCondition(source, condition);
  // A condition that fails to evaluate ends in a kFail step; it is reported as relalg's error
  // before any SQL is considered.
  if (!code.steps.empty() && code.steps.back().kind == StepKind::kFail)
    throw EvaluationError("select: " + code.failure);
  SqlCondition result;
  // A condition that is constantly false returns the result as it is constructed, with no
  // expression.
  if (code.resultSlot == kFalseSlot) return result;
  if (code.resultSlot == kTrueSlot) {
    result.kind = SqlCondition::Kind::kAlways;
    return result;
  }
  ConditionWriter writer(code, condition, columns, dialect);
  // Measured before writing, because truth recurses as deep as the calls nest; the limit therefore
  // bounds that recursion too.
  std::size_t depth = writer.depth(code.resultSlot);
  if (depth > kDeepestCondition)
    throw ExportRefusal("select: the condition " + quoted(condition) + " nests calls " +
                        std::to_string(depth) + " deep; relalg-sql writes conditions at most " +
                        std::to_string(kDeepestCondition) +
                        " deep, since SQL engines limit how deep an expression may nest");
  result.kind = SqlCondition::Kind::kExpression;
  result.expression = writer.truth(code.resultSlot);
  return result;
}
