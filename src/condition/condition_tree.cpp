/*
 * Links the steps of a compiled condition into nodes that point at the nodes they read, then
 * decides a row from the root down. The build goes through the steps once, finding each operand's
 * node by the slot it reads, and gives up on steps that do not fit a tree. Evaluation recurses
 * from a node to its operands, skips a right operand that cannot change the result, and ends in
 * comparisons of column values and literals.
 */
#include "condition/condition_tree.h"

#include <algorithm>
#include <cstring>

#include "condition/condition_primitives.h"

namespace relalg {

namespace {

// Deeper trees keep the step list: evaluating them recurses once per level.
constexpr std::size_t kDeepestTree = 200;

// Equal texts. Values are short, so a plain loop beats a library call up to a point.
bool equalTexts(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  if (left.size() > 16) return std::memcmp(left.data(), right.data(), left.size()) == 0;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (left[i] != right[i]) return false;
  return true;
}

}  // namespace

std::optional<ConditionTree> ConditionTree::build(const ConditionCode& code) {
  ConditionTree tree;
  // The node that writes each slot, and the depth of the tree below it.
  std::vector<std::int32_t> nodeOfSlot(code.slotCount, -1);
  std::vector<std::size_t> depthOfSlot(code.slotCount, 0);
  bool complete = true;  // every slot read is written by an earlier step
  auto operand = [&](const StepOperand& step, std::size_t& depth) {
    Operand result;
    // A fixed truth slot settles the choice here: for kTrueSlot, choices[1] is stored as
    // choices[0], the entry read while child stays -1.
    if (step.truth == kFalseSlot || step.truth == kTrueSlot) {
      result.fixed = step.truth == kTrueSlot;
      result.choices[0] = step.choices[result.fixed ? 1 : 0];
    } else {
      // An unwritten slot would leave child at -1, which evaluation takes for a fixed operand, so
      // the build has to stop.
      if (nodeOfSlot[step.truth] < 0) complete = false;
      result.child = nodeOfSlot[step.truth];
      result.choices[0] = step.choices[0];
      result.choices[1] = step.choices[1];
      depth = std::max(depth, depthOfSlot[step.truth]);
    }
    return result;
  };
  for (const Step& step : code.steps) {
    if (step.kind == StepKind::kFail || step.left.pattern >= 0 || step.right.pattern >= 0)
      return std::nullopt;
    std::size_t depth = 0;
    Node node{step.kind, false, operand(step.left, depth), operand(step.right, depth)};
    node.plainComparison =
        isComparisonStep(step.kind) && node.left.child < 0 && node.right.child < 0;
    // A comparison without children has depth 1 and a parent is one deeper than its deepest
    // operand, so 200 levels pass and 201 do not.
    if (!complete || depth + 1 > kDeepestTree) return std::nullopt;
    // The slot is set after the operands are linked, so a step may write a slot it reads. Children
    // thus have lower indexes than their parent, and the recursion ends.
    nodeOfSlot[step.result] = static_cast<std::int32_t>(tree.nodes_.size());
    depthOfSlot[step.result] = depth + 1;
    tree.nodes_.push_back(node);
  }
  if (code.resultSlot == kFalseSlot || code.resultSlot == kTrueSlot) {
    tree.fixedResult_ = code.resultSlot == kTrueSlot;
  } else {
    tree.root_ = nodeOfSlot[code.resultSlot];
  }
  return tree;
}

namespace {

std::string_view choiceText(const OperandChoice& choice, const std::string_view* values) {
  return choice.column < 0 ? choice.text : values[choice.column];
}

}  // namespace

inline bool ConditionTree::compare(StepKind kind, std::string_view left, std::string_view right) {
  switch (kind) {
    case StepKind::kEQ:
      return equalTexts(left, right);
    case StepKind::kNEQ:
      return !equalTexts(left, right);
    case StepKind::kLT:
      return compareText(left, right) < 0;
    case StepKind::kLTE:
      return compareText(left, right) <= 0;
    case StepKind::kGT:
      return compareText(left, right) > 0;
    // AND, OR and NOT are handled before this call and build refuses kFail, so what is left
    // compares as "at least".
    default:
      return compareText(left, right) >= 0;
  }
}

inline bool ConditionTree::truth(const Operand& operand, const std::string_view* values) const {
  if (operand.child < 0) return operand.fixed;
  const Node& node = nodes_[static_cast<std::size_t>(operand.child)];
  // Neither side has a child, so both texts sit in choices[0] and no further call to holds is
  // needed.
  if (node.plainComparison)
    return compare(node.kind, choiceText(node.left.choices[0], values),
                   choiceText(node.right.choices[0], values));
  return holds(operand.child, values);
}

bool ConditionTree::holds(std::int32_t index, const std::string_view* values) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.kind) {
    case StepKind::kAND:
      return truth(node.left, values) && truth(node.right, values);
    case StepKind::kOR:
      return truth(node.left, values) || truth(node.right, values);
    case StepKind::kNOT:
      return !truth(node.left, values);
    default:
      break;
  }
  auto text = [&](const Operand& operand) {
    // The child's truth value is the index: false takes choices[0], true takes choices[1].
    const OperandChoice& choice = operand.choices[operand.child < 0 ? 0 : truth(operand, values)];
    return choiceText(choice, values);
  };
  return compare(node.kind, text(node.left), text(node.right));
}

}  // namespace relalg
