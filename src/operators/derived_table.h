// What the operators that make a new table share: numbering and naming derived tables, and
// finding source tables by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/quoted.h"
#include "catalog/table_catalog.h"
#include "operators/call_arguments.h"

namespace relalg {

// Advances the catalog's derived-table counter and returns "tabl_" and its new value.
std::string nextDerivedTableName(TableCatalog& catalog);

// A table without rows named `name`, with exactly the given columns (however odd their names),
// as listed from the tables involved.
Table makeDerivedTable(std::string name, std::vector<std::string> columns,
                       std::vector<std::string> types);

// The last table created under `name`; throws an EvaluationError naming the operator and the
// name when there is none.
Table& findSourceTable(const TableCatalog& catalog, std::string_view operatorName,
                       std::string_view name);

// Finds the two tables that product, union and minus work on: the first two pieces of the
// argument text.
struct TablePair {
  Table* first;
  Table* second;
};
TablePair findTablePair(const TableCatalog& catalog, std::string_view operatorName,
                        const CallArguments& arguments);

}  // namespace relalg
