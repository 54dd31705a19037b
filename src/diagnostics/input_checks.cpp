/*
 * Warns once per table name when several input tables share it, and once when it has the form of a
 * derived table's name.
 */
#include "diagnostics/input_checks.h"

#include <map>
#include <string>
#include <vector>

#include "base/quoted_excerpt.h"
#include "catalog/derived_name.h"

namespace relalg {

void checkInputTables(const TableCatalog& catalog, Warnings& warnings) {
  if (!warnings.enabled()) return;
  // Names in the order of their first table.
  std::vector<std::string> names;
  // The map sorts by name, so it only counts; names keeps the catalog order for the warnings.
  std::map<std::string, std::size_t> counts;
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    const std::string& name = catalog.tableAt(i).name;
    // The count is zero only at a name's first table, so names holds no duplicates.
    if (counts[name]++ == 0) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (counts[name] > 1)
      warnings.add("table " + quotedExcerpt(name) + " is defined " + std::to_string(counts[name]) +
                   " times: calls and standard output read the last one, the output file shows "
                   "the first");
    if (isDerivedTableName(name))
      warnings.add("input table " + quotedExcerpt(name) +
                   " is named like the tables calls make (\"tabl_1\", \"tabl_2\", ...): once a "
                   "call makes " +
                   quotedExcerpt(name) + ", later calls read that one instead");
  }
}

}  // namespace relalg
