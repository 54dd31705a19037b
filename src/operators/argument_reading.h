// How an operator reads its argument text: which parts it looks up as tables, and which are a new
// name, a column list or a condition.
//
// A call's text is read once (call_arguments.h) and the operator, the checks, the trace and
// relalg-sql all get that reading; the plan reads each call with its inner calls' results still
// unknown. The reading never fails; an operator refuses a text whose reading lacks a part it
// needs. This file and operator_table.cpp are the only places that tell the forms apart.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/split_fields.h"

namespace relalg {

enum class ArgumentForm {
  kTwoTables,          // "A,B": the text cut at ","
  kTableAndColumns,    // "T,c1,c2,...": the text cut at ","
  kTableAndName,       // "T,N(c1,...)": the text cut at ",", the second piece at "("
  kTableAndCondition,  // "T,condition": the text cut at its first "," only
};

struct ArgumentReading {
  // The parts looked up as tables, in order: as many as the form takes, fewer when the text holds
  // fewer.
  std::vector<TextRange> sources;
  // project: the column names. rename: the new column names, the last without its last byte (the
  // ")" that closes the list).
  std::vector<TextRange> columns;
  // rename: the new name, when the text has the rename form.
  std::optional<TextRange> newName;
  // select: the condition.
  std::optional<TextRange> condition;
  // Two tables: the pieces after the second, which the operator does not read.
  std::vector<TextRange> ignored;
};

ArgumentReading readArguments(ArgumentForm form, std::string_view arguments);

// What the text after a call's first "," stands for in the form, for a call written there that
// is no operator call: a table (or part of a list), the condition, or the new name and columns.
enum class ArgumentPart { kTable, kCondition, kNewName };
ArgumentPart partPastFirstComma(ArgumentForm form);

}  // namespace relalg
