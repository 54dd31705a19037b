// A relation of a SQL script (an input table or a step) and the column lists a step's SELECT is
// written with. Identifiers are kept unquoted and quoted only where they are written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace relalg {

// A table or step of the script.
struct SqlRelation {
  std::string identifier;            // unquoted
  std::vector<std::string> columns;  // unquoted, one per relalg column, in order
  bool distinct = false;             // holds no row twice
};

// 0, 1, ..., count - 1: every column of a relation, in order.
std::vector<std::size_t> allColumns(std::size_t count);

// The columns `picks` of `from`, each as the name at its place in `names`: `"c" AS "n"`, or
// `"c"` alone where the two are the same and there is no qualifier; with a qualifier ("t1"),
// `"t1"."c" AS "n"`. Comma-separated.
std::string columnList(const SqlRelation& from, const std::vector<std::size_t>& picks,
                       const std::vector<std::string>& names, std::string_view qualifier);

// "SELECT " when the rows read hold no row twice already, else "SELECT DISTINCT ".
std::string selectHead(bool sourcesDistinct);

// ` FROM "identifier"`.
std::string fromClause(const SqlRelation& relation);

}  // namespace relalg
