// The `union` operator: the rows of two tables, "A,B", as one set of row texts under the
// columns of A. Returns the new table's name. (`union` itself is a reserved word.)
#pragma once

#include <string>

#include "table/table_catalog.h"

std::string union_(TableCatalog& catalog, std::string arguments);
