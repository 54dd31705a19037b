// Deciding whether a row of a table satisfies a select condition.
//
// The condition's text is read into a tree (condition_syntax.h); the keyword calls in it are
// evaluated in the order in which their ")" is read, each putting the truth word "true" or
// "false" in place of its text. The row satisfies the condition when the text left at the end is
// exactly "true".
//
// ConditionProgram reads the condition once per select and settles, against the table's columns,
// all that does not depend on the row; it then answers for each row without reading the condition
// again. evaluateCondition is the plain twin: it reads the condition and builds every text anew
// for one row. Both give the same answer and the same error for every table, row and condition.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/table.h"
#include "condition/condition_syntax.h"

namespace relalg {

struct ConditionCode;
class ConditionTree;

enum class ConditionResult { kFalse, kTrue, kError };

class ConditionProgram {
 public:
  // Never throws for a malformed condition: its errors are reported by the rows it is
  // evaluated on, so a table without rows gives no error.
  // `condition` is the tree of the condition's text (condition_syntax.h), read once for the call;
  // the program may view the text, which must outlive it, but not the tree.
  ConditionProgram(const Table& table, const ConditionSyntax& condition);
  // The same for a text alone, read here.
  ConditionProgram(const Table& table, std::string_view condition);
  ~ConditionProgram();
  ConditionProgram(ConditionProgram&&) noexcept;
  ConditionProgram& operator=(ConditionProgram&&) noexcept;

  // Evaluates the condition for one row text of the table. On kError, `error` holds the
  // message (it names the table and the row where the row is at fault). Allocates nothing for
  // conditions of ordinary size.
  ConditionResult evaluate(std::string_view row, std::string& error) const;

  // The same, for a row whose first values the caller has cut already (see row_values.h):
  // values[0..found), where found is the smaller of valueCount() and the row's number of values.
  ConditionResult evaluate(std::string_view row, const std::string_view* values, std::size_t found,
                           std::string& error) const;
  // How many leading values of a row the condition may read.
  std::size_t valueCount() const;

 private:
  std::unique_ptr<const ConditionCode> code_;
  // The same steps as a tree, for rows that hold every value they read; null when the steps
  // do not make one.
  std::unique_ptr<const ConditionTree> tree_;
};

// The plain pass for one row. Throws EvaluationError with the message that
// ConditionProgram::evaluate would give.
bool evaluateCondition(const Table& table, std::string_view row, std::string_view condition);

}  // namespace relalg
