// A compiled condition as a tree, for the rows that hold every value the condition reads.
//
// On such a row no step can fail, so the order in which steps run no longer matters and a step
// whose truth value cannot change the result need not run at all: AND stops at a false operand,
// OR at a true one, and steps that only the scan order kept are never reached. That is most of
// the work on a typical condition. Rows short of a value keep the step list, which reports the
// first fault of the scan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "condition/condition_code.h"

namespace relalg {

class ConditionTree {
 public:
  // Empty when the code has steps a tree cannot take: a failing step, an operand text built
  // per row, or nesting too deep to follow by recursion.
  static std::optional<ConditionTree> build(const ConditionCode& code);

  // Whether the condition holds for a row whose first code.valueCount values are values[...].
  bool holds(const std::string_view* values) const {
    return root_ < 0 ? fixedResult_ : holds(root_, values);
  }

 private:
  // A step's operand: for a comparison, the text of a column or a literal chosen by the truth
  // value of `child` (a node) or fixed (child < 0: choices[0]); for AND, OR and NOT the truth
  // value of `child`, or `fixed` when child < 0.
  struct Operand {
    std::int32_t child = -1;
    bool fixed = false;
    OperandChoice choices[2];
  };
  struct Node {
    StepKind kind;
    // A comparison of two texts that no other step chooses: its parent decides it inline.
    bool plainComparison = false;
    Operand left;
    Operand right;
  };

  bool holds(std::int32_t node, const std::string_view* values) const;
  bool truth(const Operand& operand, const std::string_view* values) const;
  static bool compare(StepKind kind, std::string_view left, std::string_view right);

  std::vector<Node> nodes_;  // the steps, in their order
  std::int32_t root_ = -1;   // < 0: the result is `fixedResult_`
  bool fixedResult_ = false;
};

}  // namespace relalg
