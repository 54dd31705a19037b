// Looking over a select condition for what is valid but probably not meant: a comparison
// argument that names no column but is close to one, a keyword in the wrong letter case, an
// upper-case call that is no keyword, arguments a call ignores, text that can never be true.
//
// The check walks the condition's tree (condition_syntax.h) once, against the table's columns;
// it reads no row. It never changes what the condition means.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table.h"
#include "condition/condition_syntax.h"

namespace relalg {

struct ConditionNote {
  std::string message;
  // Where what the note is about starts in the condition text. For an empty condition it is 0,
  // its end.
  std::size_t at;
};

// An ordering comparison (LT, LTE, GT, GTE) of a column declared with a numeric type word and a
// digit literal or another such column: it compares texts byte by byte, so that "10" < "9".
// Whether it matters shows only in the rows.
struct OrderingComparison {
  std::string call;  // as the condition holds it, such as "GT(age,9)"
  std::size_t at;    // where the call's keyword starts in the condition text
  int leftColumn;    // -1 for a literal
  int rightColumn;
  std::string leftText;  // the column's name or the literal
  std::string rightText;
};

// An equality of a column and a literal, such as EQ(dept,'sales'): when it holds for no row, a
// value of the column may be what the literal meant (literal_mismatch.h). Whether it does shows
// only in the rows.
struct LiteralComparison {
  std::string call;  // as the condition holds it
  std::size_t at;    // where the literal starts in the condition text
  int column;
  std::string literal;
};

struct ConditionReview {
  std::vector<ConditionNote> notes;
  std::vector<OrderingComparison> orderings;
  std::vector<LiteralComparison> literals;
};

// `condition` is the tree of the condition's text, read once for the call (condition_syntax.h).
ConditionReview reviewCondition(const Table& table, const ConditionSyntax& condition);
// The same for a text alone, read here.
ConditionReview reviewCondition(const Table& table, std::string_view condition);

// True for a type word that declares numbers, such as "int", "INTEGER" or "decimal".
bool isNumericTypeWord(std::string_view type);

// True for a non-empty text of the digits 0 to 9 only.
bool isDigitString(std::string_view text);

}  // namespace relalg
