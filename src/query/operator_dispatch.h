// Runs the operator that a query keyword names, over the tables of a catalog.
#pragma once

#include <string>
#include <string_view>

#include "table/table_catalog.h"

std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments);
