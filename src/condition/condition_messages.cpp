/*
 * Builds error texts purely from the arguments, putting condition, row, table and column through
 * quoted.
 */
#include "condition/condition_messages.h"

#include "base/quoted.h"

namespace relalg {

std::string tooFewArgumentsMessage(std::string_view keyword, std::string_view condition) {
  return std::string(keyword) + " needs two non-empty arguments in the condition " +
         quoted(condition);
}

std::string unmatchedCloseMessage(std::string_view condition) {
  return "\")\" closes no open call in the condition " + quoted(condition);
}

// All three parameters share a type, so swapped arguments still compile: the table comes first
// here, the row first in the text.
std::string shortRowMessage(std::string_view table, std::string_view row, std::string_view column) {
  return "row " + quoted(row) + " of table " + quoted(table) + " has no value for column " +
         quoted(column);
}

}  // namespace relalg
