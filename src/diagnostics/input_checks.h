// Warnings about the input tables themselves, before the query runs: a name defined twice, a
// name like a derived table's.
#pragma once

#include "catalog/table_catalog.h"
#include "diagnostics/warnings.h"

namespace relalg {

void checkInputTables(const TableCatalog& catalog, Warnings& warnings);

}  // namespace relalg
