// Deciding whether a row of a table satisfies a select condition.
//
// A condition is one pass over its text with two stacks, a twin of the query scan
// (query/query_evaluator.h) that trims nothing, recognises the nine condition keywords and puts
// the truth word "true" or "false" in place of each keyword call it closes. The row satisfies
// the condition when the text left at the end is exactly "true".
//
// ConditionProgram does that pass once per select, against the table's columns, and then
// answers for each row without scanning the text again; evaluateCondition is the plain pass for
// one row. Both give the same answer and the same error for every table, row and condition.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/table.h"

namespace relalg {

struct ConditionCode;
class ConditionTree;

// True when the token is one of the nine condition keywords, exactly: EQ, NEQ, LT, LTE, GT, GTE,
// AND, OR, NOT.
bool isConditionKeyword(std::string_view token);

enum class ConditionResult { kFalse, kTrue, kError };

class ConditionProgram {
 public:
  // Never throws for a malformed condition: its errors are reported by the rows it is
  // evaluated on, so a table without rows gives no error.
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
