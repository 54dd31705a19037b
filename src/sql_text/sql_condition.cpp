#include "sql_text/sql_condition.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/quoted.h"
#include "condition/condition_code.h"
#include "sql_text/export_refusal.h"
#include "sql_text/stored_text.h"

namespace relalg {

namespace {

// A text built from truth words holds at most this many of them; each doubles the CASE.
constexpr std::size_t kMostTruthWordsInOneText = 6;
// How much of an engine's nesting a CASE takes, in parenthesised groups: SQLite's parser met
// its limit at about 95 nested groups and 35 nested CASEs.
constexpr std::size_t kCaseLevels = 3;

// The comparison that holds exactly when `kind` does not: values are never NULL, so negation
// is plain two-valued logic.
StepKind inverse(StepKind kind) {
  switch (kind) {
    case StepKind::kEQ:
      return StepKind::kNEQ;
    case StepKind::kNEQ:
      return StepKind::kEQ;
    case StepKind::kLT:
      return StepKind::kGTE;
    case StepKind::kLTE:
      return StepKind::kGT;
    case StepKind::kGT:
      return StepKind::kLTE;
    default:
      return StepKind::kLT;
  }
}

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

struct Truth;

// A text operand: a column, a literal (both as SQL), or one of two texts chosen by a truth.
struct Text {
  std::string sql;
  std::shared_ptr<const Truth> when;
  std::shared_ptr<const Text> then, otherwise;
};

// A truth: a comparison of two texts, or AND / OR of several truths. NOT never stays: it is
// pushed into the comparisons, so nests of NOT and chains of AND or OR take no depth.
struct Truth {
  enum class Kind { kCompare, kAnd, kOr } kind;
  StepKind comparison = StepKind::kEQ;
  std::shared_ptr<const Text> left, right;
  std::vector<std::shared_ptr<const Truth>> parts;
};

using TruthPtr = std::shared_ptr<const Truth>;
using TextPtr = std::shared_ptr<const Text>;

// A column or a literal, as SQL.
TextPtr plainText(std::string sql) {
  auto text = std::make_shared<Text>();
  text->sql = std::move(sql);
  return text;
}

TextPtr chosenText(TruthPtr when, TextPtr then, TextPtr otherwise) {
  auto text = std::make_shared<Text>();
  text->when = std::move(when);
  text->then = std::move(then);
  text->otherwise = std::move(otherwise);
  return text;
}

TruthPtr negated(const TruthPtr& truth) {
  auto result = std::make_shared<Truth>(*truth);
  switch (truth->kind) {
    case Truth::Kind::kCompare:
      result->comparison = inverse(truth->comparison);
      return result;
    case Truth::Kind::kAnd:
      result->kind = Truth::Kind::kOr;
      break;
    case Truth::Kind::kOr:
      result->kind = Truth::Kind::kAnd;
      break;
  }
  for (TruthPtr& part : result->parts) part = negated(part);
  return result;
}

// AND or OR of two truths, a part of the same kind giving its parts instead of itself.
TruthPtr joined(Truth::Kind kind, const TruthPtr& first, const TruthPtr& second) {
  auto result = std::make_shared<Truth>();
  result->kind = kind;
  for (const TruthPtr& part : {first, second}) {
    if (part->kind == kind) {
      result->parts.insert(result->parts.end(), part->parts.begin(), part->parts.end());
    } else {
      result->parts.push_back(part);
    }
  }
  return result;
}

// SQL and how deep it nests, in parenthesised groups.
struct Written {
  std::string sql;
  std::size_t depth = 0;
};

class SqlWriter {
 public:
  explicit SqlWriter(Dialect dialect) : dialect_(dialect) {}

  Written truth(const Truth& truth, bool inGroup) const {
    if (truth.kind == Truth::Kind::kCompare) {
      Written left = text(*truth.left), right = text(*truth.right);
      Written written;
      written.sql.append(left.sql).append(byteOrder(dialect_)).append(" ");
      written.sql.append(comparisonOperator(truth.comparison)).append(" ").append(right.sql);
      written.depth = std::max(left.depth, right.depth);
      return written;
    }
    Written written;
    std::string_view joint = truth.kind == Truth::Kind::kAnd ? " AND " : " OR ";
    for (std::size_t i = 0; i < truth.parts.size(); ++i) {
      Written part = this->truth(*truth.parts[i], true);
      if (i > 0) written.sql.append(joint);
      written.sql.append(part.sql);
      written.depth = std::max(written.depth, part.depth);
    }
    if (inGroup) {
      std::string grouped = "(";
      written.sql = std::move(grouped.append(written.sql).append(")"));
      ++written.depth;
    }
    return written;
  }

  Written text(const Text& text) const {
    if (text.when == nullptr) return {text.sql, 0};
    Written when = truth(*text.when, false), then = this->text(*text.then),
            otherwise = this->text(*text.otherwise);
    Written written;
    written.sql.append("CASE WHEN ").append(when.sql).append(" THEN ").append(then.sql);
    written.sql.append(" ELSE ").append(otherwise.sql).append(" END");
    written.depth = kCaseLevels + std::max({when.depth, then.depth, otherwise.depth});
    return written;
  }

 private:
  Dialect dialect_;
};

// Turns the compiled steps into truths and texts.
class StepReader {
 public:
  StepReader(const ConditionCode& code, std::string_view condition,
             const std::vector<std::string>& columns, Dialect dialect)
      : code_(code), condition_(condition), columns_(columns), dialect_(dialect) {
    stepOfSlot_.assign(code.slotCount, -1);
    for (std::size_t i = 0; i < code.steps.size(); ++i)
      stepOfSlot_[code.steps[i].result] = static_cast<std::int32_t>(i);
  }

  // The truth of a slot written by a step (not one of the two fixed slots).
  TruthPtr truth(std::uint32_t slot) {
    const Step& step = code_.steps[static_cast<std::size_t>(stepOfSlot_[slot])];
    switch (step.kind) {
      case StepKind::kAND:
        return joined(Truth::Kind::kAnd, operandTruth(step.left.truth),
                      operandTruth(step.right.truth));
      case StepKind::kOR:
        return joined(Truth::Kind::kOr, operandTruth(step.left.truth),
                      operandTruth(step.right.truth));
      case StepKind::kNOT:
        return negated(operandTruth(step.left.truth));
      default:
        break;
    }
    auto comparison = std::make_shared<Truth>();
    comparison->kind = Truth::Kind::kCompare;
    comparison->comparison = step.kind;
    comparison->left = text(step.left);
    comparison->right = text(step.right);
    return comparison;
  }

  // How deep keyword calls nest under the slot's step, its own included.
  std::size_t callDepth(std::uint32_t slot) const {
    std::vector<std::size_t> depthOfSlot(code_.slotCount, 0);
    for (const Step& step : code_.steps) {
      std::size_t below = 0;
      for (const StepOperand* operand : {&step.left, &step.right}) {
        below = std::max(below, depthOfSlot[operand->truth]);
        if (operand->pattern >= 0)
          for (const PatternPart& part : code_.patterns[operand->pattern])
            if (part.slot != PatternPart::kNoSlot) below = std::max(below, depthOfSlot[part.slot]);
      }
      depthOfSlot[step.result] = below + 1;
    }
    return depthOfSlot[slot];
  }

 private:
  // An operand of AND, OR or NOT: a step's truth. (Fixed truths never reach a step: the
  // compiler settles AND and OR with a fixed operand, and NOT of a fixed text, itself.)
  TruthPtr operandTruth(std::uint32_t slot) { return truth(slot); }

  TextPtr text(const StepOperand& operand) {
    if (operand.pattern >= 0) return builtText(code_.patterns[operand.pattern]);
    if (operand.truth == kFalseSlot || operand.truth == kTrueSlot)
      return choice(operand.choices[operand.truth == kTrueSlot ? 1 : 0]);
    TextPtr whenTrue = choice(operand.choices[1]);
    TextPtr whenFalse = choice(operand.choices[0]);
    if (whenTrue->sql == whenFalse->sql) return whenTrue;
    return chosenText(truth(operand.truth), whenTrue, whenFalse);
  }

  TextPtr choice(const OperandChoice& choice) {
    if (choice.column >= 0) return plainText(columns_[static_cast<std::size_t>(choice.column)]);
    return literal(choice.text);
  }

  TextPtr literal(std::string_view text) {
    if (std::optional<std::string> problem = unstorableText(text, dialect_))
      throw ExportRefusal("select: the literal " + quoted(text) + " in the condition " +
                          quoted(condition_) + " " + *problem);
    return plainText(quoteLiteral(text));
  }

  // A text made of fixed parts and truth words, which names a column when it is a column's
  // name: a CASE over the truth words, settled one after the other.
  TextPtr builtText(const std::vector<PatternPart>& parts) {
    std::vector<std::uint32_t> slots;
    for (const PatternPart& part : parts)
      if (part.slot != PatternPart::kNoSlot &&
          std::find(slots.begin(), slots.end(), part.slot) == slots.end())
        slots.push_back(part.slot);
    if (slots.size() > kMostTruthWordsInOneText)
      throw ExportRefusal("select: the condition " + quoted(condition_) + " builds a text from " +
                          std::to_string(slots.size()) +
                          " truth words; relalg-sql writes such texts with at most " +
                          std::to_string(kMostTruthWordsInOneText));
    std::vector<TruthPtr> truths;
    for (std::uint32_t slot : slots) truths.push_back(truth(slot));
    std::vector<bool> values(slots.size(), false);
    return builtTextCase(parts, slots, truths, values, 0);
  }

  TextPtr builtTextCase(const std::vector<PatternPart>& parts,
                        const std::vector<std::uint32_t>& slots,
                        const std::vector<TruthPtr>& truths, std::vector<bool>& values,
                        std::size_t settled) {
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
      if (column >= 0) return plainText(columns_[static_cast<std::size_t>(column)]);
      return literal(text);
    }
    values[settled] = true;
    TextPtr whenTrue = builtTextCase(parts, slots, truths, values, settled + 1);
    values[settled] = false;
    TextPtr whenFalse = builtTextCase(parts, slots, truths, values, settled + 1);
    if (whenTrue->when == nullptr && whenFalse->when == nullptr && whenTrue->sql == whenFalse->sql)
      return whenTrue;
    return chosenText(truths[settled], whenTrue, whenFalse);
  }

  const ConditionCode& code_;
  std::string_view condition_;
  const std::vector<std::string>& columns_;
  Dialect dialect_;
  std::vector<std::int32_t> stepOfSlot_;
};

}  // namespace

SqlCondition conditionToSql(const Table& source, const ConditionSyntax& syntax,
                            const std::vector<std::string>& columns, Dialect dialect) {
  std::string_view condition = syntax.text();
  ConditionCode code = compileCondition(source, syntax);
  if (!code.steps.empty() && code.steps.back().kind == StepKind::kFail)
    throw EvaluationError("select: " + code.failure);
  SqlCondition result;
  if (code.resultSlot == kFalseSlot) return result;
  if (code.resultSlot == kTrueSlot) {
    result.kind = SqlCondition::Kind::kAlways;
    return result;
  }
  StepReader reader(code, condition, columns, dialect);
  std::size_t calls = reader.callDepth(code.resultSlot);
  if (calls > kDeepestConditionCalls)
    throw ExportRefusal("select: the condition " + quoted(condition) + " nests calls " +
                        std::to_string(calls) + " deep; relalg-sql follows conditions at most " +
                        std::to_string(kDeepestConditionCalls) + " deep");
  Written written = SqlWriter(dialect).truth(*reader.truth(code.resultSlot), false);
  if (written.depth > kDeepestSqlCondition)
    throw ExportRefusal("select: the condition " + quoted(condition) + " would nest " +
                        std::to_string(written.depth) + " levels deep in SQL; relalg-sql writes " +
                        "at most " + std::to_string(kDeepestSqlCondition) +
                        ", since SQL engines limit how deep an expression may nest");
  result.kind = SqlCondition::Kind::kExpression;
  result.expression = std::move(written.sql);
  return result;
}

}  // namespace relalg
