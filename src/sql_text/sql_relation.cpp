/*
 * Pure string builders for the head, column list and FROM clause of one SELECT; the head ends with
 * a space and the FROM clause begins with one, so the pieces join in that order without a
 * separator.
 */
#include "sql_text/sql_relation.h"

#include <numeric>

#include "sql_text/dialect.h"

namespace relalg {

std::vector<std::size_t> allColumns(std::size_t count) {
  std::vector<std::size_t> picks(count);
  std::iota(picks.begin(), picks.end(), std::size_t{0});
  return picks;
}

std::string columnList(const SqlRelation& from, const std::vector<std::size_t>& picks,
                       const std::vector<std::string>& names, std::string_view qualifier) {
  std::string list;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    if (i > 0) list += ", ";
    // picks[i] indexes the relation's columns but names[i] follows the output place, so names
    // needs an entry for every pick.
    const std::string& column = from.columns[picks[i]];
    if (!qualifier.empty()) list += std::string(qualifier) + ".";
    list += quoteIdentifier(column);
    if (!qualifier.empty() || names[i] != column) list += " AS " + quoteIdentifier(names[i]);
  }
  return list;
}

std::string selectHead(bool sourcesDistinct) {
  return sourcesDistinct ? "SELECT " : "SELECT DISTINCT ";
}

std::string fromClause(const SqlRelation& relation) {
  return " FROM " + quoteIdentifier(relation.identifier);
}

}  // namespace relalg
