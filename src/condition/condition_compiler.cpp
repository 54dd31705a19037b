#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "condition/condition_code.h"
#include "condition/condition_keywords.h"
#include "condition/condition_messages.h"
#include "condition/condition_primitives.h"
#include "condition/condition_syntax.h"

namespace relalg {

namespace {

static_assert(static_cast<int>(StepKind::kEQ) == static_cast<int>(ConditionKeyword::kEQ) &&
              static_cast<int>(StepKind::kNOT) == static_cast<int>(ConditionKeyword::kNOT));

StepKind stepKindOf(ConditionKeyword keyword) {
  return static_cast<StepKind>(static_cast<std::uint8_t>(keyword));
}

// A part of a text as the program sees it: fixed text, or the truth word of a slot.
struct TextPart {
  std::string text;
  std::uint32_t slot = PatternPart::kNoSlot;
};

// Settles each keyword call of the condition's tree in the order in which its ")" is read, as the
// plain pass evaluates them (condition_evaluator.cpp), but once for all rows: a call whose truth
// word is known without the row puts that word in the texts around it; any other gets a step and
// its slot stands in them.
class ConditionCompiler {
 public:
  ConditionCompiler(const Table& table, const ConditionSyntax& syntax)
      : table_(table), syntax_(syntax), slots_(syntax_.nodes().size(), kFalseSlot) {
    code_.tableName = table.name;
    code_.columns = table.columns;
  }

  ConditionCode run() {
    syntax_.walk([](std::size_t) {},
                 [&](std::size_t index) {
                   const SyntaxNode& node = syntax_.node(index);
                   if (failed_ || node.kind != SyntaxKind::kKeywordCall || !node.closed) return;
                   slots_[index] = compileCall(index);
                 });
    if (!failed_ && syntax_.strayClose() != std::string_view::npos)
      fail(unmatchedCloseMessage(syntax_.text()));
    if (!failed_)
      code_.resultSlot = truthOf(partsOf(syntax_.stretch(syntax_.node(syntax_.resultArgument()))));
    removeUnneededSteps();
    countValues();
    return std::move(code_);
  }

 private:
  void fail(std::string message) {
    code_.steps.push_back({StepKind::kFail, kFalseSlot, {}, {}});
    code_.failure = std::move(message);
    failed_ = true;
  }

  // Returns the slot that holds the call's truth value.
  std::uint32_t compileCall(std::size_t call) {
    ConditionKeyword keyword = syntax_.node(call).keyword;
    if (keyword == ConditionKeyword::kNOT) {
      // NOT is true when its whole argument text is "false": a fixed text decides at once,
      // a single truth word is negated per row, and text mixed with truth words is never "false".
      std::vector<TextPart> parts = partsOf(syntax_.argumentText(call));
      if (parts.empty()) return kFalseSlot;
      if (parts.size() == 1 && parts[0].slot == PatternPart::kNoSlot)
        return parts[0].text == kFalse ? kTrueSlot : kFalseSlot;
      if (parts.size() == 1) return addStep(StepKind::kNOT, truthOperand(parts[0].slot));
      return kFalseSlot;
    }
    // The first two pieces that are not empty; the others are ignored.
    std::vector<TextPart> pieces[2];
    std::size_t found = 0;
    for (SyntaxStretch piece : syntax_.pieces(call)) {
      if (piece.empty()) continue;
      pieces[found++] = partsOf(piece);
      if (found == 2) break;
    }
    if (found < 2) {
      fail(tooFewArgumentsMessage(keywordText(keyword), syntax_.text()));
      return kFalseSlot;
    }
    if (keyword == ConditionKeyword::kAND || keyword == ConditionKeyword::kOR) {
      std::uint32_t first = truthOf(pieces[0]);
      std::uint32_t second = truthOf(pieces[1]);
      return connect(keyword == ConditionKeyword::kAND, first, second);
    }
    StepOperand left = comparisonOperand(pieces[0]);
    StepOperand right = comparisonOperand(pieces[1]);
    if (isFixedLiteral(left) && isFixedLiteral(right))
      return compareFixed(keyword, left.choices[0].text, right.choices[0].text);
    return addStep(stepKindOf(keyword), left, right);
  }

  // The stretch's text with the truth words of settled calls put in: adjacent fixed text makes
  // one part, and no part is empty.
  std::vector<TextPart> partsOf(SyntaxStretch stretch) const {
    std::vector<TextPart> parts;
    auto addText = [&](std::string_view text) {
      if (parts.empty() || parts.back().slot != PatternPart::kNoSlot) parts.emplace_back();
      parts.back().text += text;
    };
    syntax_.forEachPart(
        stretch,
        [&](std::size_t begin, std::size_t end) {
          addText(syntax_.text().substr(begin, end - begin));
        },
        [&](std::size_t call) {
          std::uint32_t slot = slots_[call];
          if (slot == kFalseSlot) {
            addText(kFalse);
          } else if (slot == kTrueSlot) {
            addText(kTrue);
          } else {
            parts.push_back({{}, slot});
          }
        });
    return parts;
  }

  // The slot telling whether the text is exactly "true". Text mixed with a truth word is longer
  // than "true" and so never is.
  static std::uint32_t truthOf(const std::vector<TextPart>& parts) {
    if (parts.size() != 1) return kFalseSlot;
    if (parts[0].slot != PatternPart::kNoSlot) return parts[0].slot;
    return parts[0].text == kTrue ? kTrueSlot : kFalseSlot;
  }

  // AND and OR cannot fail, so known operands decide them without a step.
  std::uint32_t connect(bool isAnd, std::uint32_t first, std::uint32_t second) {
    std::uint32_t absorbing = isAnd ? kFalseSlot : kTrueSlot;
    std::uint32_t neutral = isAnd ? kTrueSlot : kFalseSlot;
    if (first == absorbing || second == absorbing) return absorbing;
    if (first == neutral) return second;
    if (second == neutral) return first;
    return addStep(isAnd ? StepKind::kAND : StepKind::kOR, truthOperand(first),
                   truthOperand(second));
  }

  static std::uint32_t compareFixed(ConditionKeyword keyword, std::string_view left,
                                    std::string_view right) {
    std::string_view word;
    switch (keyword) {
      case ConditionKeyword::kEQ:
        word = evalEQ(left, right);
        break;
      case ConditionKeyword::kNEQ:
        word = evalNEQ(left, right);
        break;
      case ConditionKeyword::kLT:
        word = evalLT(left, right);
        break;
      case ConditionKeyword::kLTE:
        word = evalLTE(left, right);
        break;
      case ConditionKeyword::kGT:
        word = evalGT(left, right);
        break;
      default:
        word = evalGTE(left, right);
        break;
    }
    return word == kTrue ? kTrueSlot : kFalseSlot;
  }

  std::uint32_t addStep(StepKind kind, StepOperand left, StepOperand right = {}) {
    std::uint32_t slot = code_.slotCount++;
    code_.steps.push_back({kind, slot, std::move(left), std::move(right)});
    return slot;
  }

  static StepOperand truthOperand(std::uint32_t slot) {
    StepOperand operand;
    operand.truth = slot;
    return operand;
  }

  static bool isFixedLiteral(const StepOperand& operand) {
    return operand.pattern < 0 && operand.truth == kFalseSlot && operand.choices[0].column < 0;
  }

  StepOperand comparisonOperand(const std::vector<TextPart>& parts) {
    StepOperand operand;
    if (parts.size() == 1 && parts[0].slot == PatternPart::kNoSlot) {
      operand.choices[0] = operand.choices[1] = choice(parts[0].text);
    } else if (parts.size() == 1) {
      operand.truth = parts[0].slot;
      operand.choices[0] = choice(kFalse);
      operand.choices[1] = choice(kTrue);
    } else {
      std::vector<PatternPart> pattern;
      for (const TextPart& part : parts)
        pattern.push_back(
            {part.slot == PatternPart::kNoSlot ? keep(part.text) : std::string_view(), part.slot});
      operand.pattern = static_cast<std::int32_t>(code_.patterns.size());
      code_.patterns.push_back(std::move(pattern));
    }
    return operand;
  }

  OperandChoice choice(std::string_view text) {
    int column = table_.columnIndex(text);
    if (column >= 0) return {column, code_.columns[column]};
    return {-1, keep(text)};
  }

  // A copy of the text that lives as long as the code.
  std::string_view keep(std::string_view text) {
    if (text == kTrue) return kTrue;
    if (text == kFalse) return kFalse;
    return code_.texts.emplace_back(text);
  }

  static bool canFail(const Step& step) {
    if (step.kind == StepKind::kFail) return true;
    if (!isComparisonStep(step.kind)) return false;
    for (const StepOperand* operand : {&step.left, &step.right})
      if (operand->pattern >= 0 || operand->choices[0].column >= 0 ||
          operand->choices[1].column >= 0)
        return true;
    return false;
  }

  // Drops the steps that can neither fail nor influence the result, such as the comparison in
  // "EQ(x,y),true". Steps that can fail stay, so that every row still meets its first fault.
  void removeUnneededSteps() {
    std::vector<bool> needed(code_.slotCount, false);
    needed[code_.resultSlot] = true;
    std::vector<bool> keep(code_.steps.size(), false);
    for (std::size_t i = code_.steps.size(); i-- > 0;) {
      const Step& step = code_.steps[i];
      if (!needed[step.result] && !canFail(step)) continue;
      keep[i] = true;
      for (const StepOperand* operand : {&step.left, &step.right}) {
        needed[operand->truth] = true;
        if (operand->pattern >= 0)
          for (const PatternPart& part : code_.patterns[operand->pattern])
            if (part.slot != PatternPart::kNoSlot) needed[part.slot] = true;
      }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < code_.steps.size(); ++i)
      if (keep[i]) code_.steps[kept++] = std::move(code_.steps[i]);
    code_.steps.resize(kept);
  }

  void countValues() {
    for (const Step& step : code_.steps) {
      for (const StepOperand* operand : {&step.left, &step.right}) {
        if (operand->pattern >= 0) {
          // Built per row, its text may name any column.
          code_.valueCount = code_.columns.size();
          return;
        }
        for (const OperandChoice& choice : operand->choices)
          if (choice.column >= 0)
            code_.valueCount =
                std::max(code_.valueCount, static_cast<std::size_t>(choice.column) + 1);
      }
    }
  }

  const Table& table_;
  const ConditionSyntax& syntax_;
  std::vector<std::uint32_t> slots_;  // the slot of each keyword call settled so far
  ConditionCode code_;
  bool failed_ = false;
};

}  // namespace

ConditionCode compileCondition(const Table& table, const ConditionSyntax& condition) {
  return ConditionCompiler(table, condition).run();
}

int findColumn(const std::vector<std::string>& columns, std::string_view name) {
  return columnPosition(columns, name);
}

}  // namespace relalg
