#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "condition/argument_pieces.h"
#include "condition/condition_code.h"
#include "condition/condition_keywords.h"
#include "condition/condition_messages.h"
#include "condition/condition_primitives.h"

namespace relalg {

namespace {

// Stands in the buffer for the truth word of a step; where such stand-ins are is kept apart
// (Hole), so the byte itself may also occur in the condition.
constexpr char kHoleByte = '\0';

struct Hole {
  std::size_t position;
  std::uint32_t slot;
};

struct OpenCall {
  std::optional<ConditionKeyword> keyword;
  std::size_t start;
  std::size_t argumentsStart;
};

static_assert(static_cast<int>(StepKind::kEQ) == static_cast<int>(ConditionKeyword::kEQ) &&
              static_cast<int>(StepKind::kNOT) == static_cast<int>(ConditionKeyword::kNOT));

StepKind stepKindOf(ConditionKeyword keyword) {
  return static_cast<StepKind>(static_cast<std::uint8_t>(keyword));
}

// The same scan as the plain pass (condition_evaluator.cpp), made once for all rows: the buffer
// holds the fixed text of open calls with a hole byte for every truth word not known yet.
class ConditionCompiler {
 public:
  ConditionCompiler(const Table& table, std::string_view condition)
      : table_(table), condition_(condition) {
    code_.tableName = table.name;
    code_.columns = table.columns;
  }

  ConditionCode run() {
    std::size_t at = 0;
    while (at < condition_.size() && !failed_) {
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
    if (!failed_) code_.resultSlot = truthOfPiece(tokenStart_, buffer_.size() - tokenStart_);
    removeUnneededSteps();
    countValues();
    return std::move(code_);
  }

 private:
  void open() {
    // A token holding a truth word is never a keyword (keywords have no lower-case letters), and
    // no keyword holds the hole byte, so the bytes of the buffer decide as the real text would.
    std::optional<ConditionKeyword> keyword =
        findConditionKeyword(std::string_view(buffer_).substr(tokenStart_));
    if (!keyword) buffer_ += '(';
    calls_.push_back({keyword, tokenStart_, buffer_.size()});
    tokenStart_ = buffer_.size();
  }

  void separate() {
    if (calls_.empty()) {
      // As in the plain pass, what came before a comma outside every call no longer matters.
      buffer_.clear();
      holes_.clear();
      tokenStart_ = 0;
      return;
    }
    buffer_ += ',';
    tokenStart_ = buffer_.size();
  }

  void close() {
    if (calls_.empty()) return fail(unmatchedCloseMessage(condition_));
    OpenCall call = calls_.back();
    calls_.pop_back();
    if (!call.keyword) {
      buffer_ += ')';
    } else {
      std::uint32_t slot = compileCall(*call.keyword, call.argumentsStart);
      if (failed_) return;
      buffer_.resize(call.start);
      while (!holes_.empty() && holes_.back().position >= call.start) holes_.pop_back();
      if (slot == kFalseSlot) {
        buffer_ += kFalse;
      } else if (slot == kTrueSlot) {
        buffer_ += kTrue;
      } else {
        holes_.push_back({buffer_.size(), slot});
        buffer_ += kHoleByte;
      }
    }
    tokenStart_ = call.start;
  }

  void fail(std::string message) {
    code_.steps.push_back({StepKind::kFail, kFalseSlot, {}, {}});
    code_.failure = std::move(message);
    failed_ = true;
  }

  // Returns the slot that holds the call's truth value.
  std::uint32_t compileCall(ConditionKeyword keyword, std::size_t argumentsStart) {
    std::size_t length = buffer_.size() - argumentsStart;
    if (keyword == ConditionKeyword::kNOT) {
      // NOT is true when its whole argument text is "false": a fixed text decides at once,
      // a single truth word is negated per row, and text mixed with truth words is never "false".
      auto [first, last] = holesIn(argumentsStart, length);
      if (first == last)
        return buffer_.compare(argumentsStart, length, kFalse) == 0 ? kTrueSlot : kFalseSlot;
      if (last - first == 1 && length == 1)
        return addStep(StepKind::kNOT, truthOperand(first->slot));
      return kFalseSlot;
    }
    LeadingPieces pieces = leadingPieces(std::string_view(buffer_).substr(argumentsStart));
    if (pieces.count < 2) {
      fail(tooFewArgumentsMessage(keywordText(keyword), condition_));
      return kFalseSlot;
    }
    if (keyword == ConditionKeyword::kAND || keyword == ConditionKeyword::kOR) {
      std::uint32_t first = truthOfPiece(pieces.first);
      std::uint32_t second = truthOfPiece(pieces.second);
      return connect(keyword == ConditionKeyword::kAND, first, second);
    }
    StepOperand left = comparisonOperand(pieces.first);
    StepOperand right = comparisonOperand(pieces.second);
    if (isFixedLiteral(left) && isFixedLiteral(right))
      return compareFixed(keyword, left.choices[0].text, right.choices[0].text);
    return addStep(stepKindOf(keyword), left, right);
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

  // The holes within buffer_[start, start + length).
  std::pair<std::vector<Hole>::const_iterator, std::vector<Hole>::const_iterator> holesIn(
      std::size_t start, std::size_t length) const {
    auto byPosition = [](const Hole& hole, std::size_t position) {
      return hole.position < position;
    };
    auto first = std::lower_bound(holes_.begin(), holes_.end(), start, byPosition);
    auto last = std::lower_bound(first, holes_.end(), start + length, byPosition);
    return {first, last};
  }

  std::size_t positionOf(std::string_view piece) const {
    return static_cast<std::size_t>(piece.data() - buffer_.data());
  }

  std::uint32_t truthOfPiece(std::string_view piece) {
    return truthOfPiece(positionOf(piece), piece.size());
  }

  // The slot telling whether buffer_[start, start + length) is exactly "true". Text mixed with
  // a truth word is longer than "true" and so never is.
  std::uint32_t truthOfPiece(std::size_t start, std::size_t length) const {
    auto [first, last] = holesIn(start, length);
    if (first == last) return buffer_.compare(start, length, kTrue) == 0 ? kTrueSlot : kFalseSlot;
    if (last - first == 1 && length == 1) return first->slot;
    return kFalseSlot;
  }

  StepOperand comparisonOperand(std::string_view piece) {
    std::size_t start = positionOf(piece);
    auto [first, last] = holesIn(start, piece.size());
    StepOperand operand;
    if (first == last) {
      operand.choices[0] = operand.choices[1] = choice(piece);
    } else if (last - first == 1 && piece.size() == 1) {
      operand.truth = first->slot;
      operand.choices[0] = choice(kFalse);
      operand.choices[1] = choice(kTrue);
    } else {
      std::vector<PatternPart> parts;
      std::size_t at = start;
      for (auto hole = first; hole != last; ++hole) {
        if (hole->position > at)
          parts.push_back({keep(substring(at, hole->position)), PatternPart::kNoSlot});
        parts.push_back({{}, hole->slot});
        at = hole->position + 1;
      }
      if (start + piece.size() > at)
        parts.push_back({keep(substring(at, start + piece.size())), PatternPart::kNoSlot});
      operand.pattern = static_cast<std::int32_t>(code_.patterns.size());
      code_.patterns.push_back(std::move(parts));
    }
    return operand;
  }

  std::string_view substring(std::size_t start, std::size_t end) const {
    return std::string_view(buffer_).substr(start, end - start);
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
  std::string_view condition_;
  ConditionCode code_;
  std::string buffer_;
  std::size_t tokenStart_ = 0;
  std::vector<OpenCall> calls_;
  std::vector<Hole> holes_;  // ascending positions
  bool failed_ = false;
};

}  // namespace

ConditionCode compileCondition(const Table& table, std::string_view condition) {
  return ConditionCompiler(table, condition).run();
}

int findColumn(const std::vector<std::string>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace relalg
