// The `minus` operator: the rows of A that are not rows of B, "A,B", compared as whole row
// texts, under the columns of A. Returns the new table's name.
#pragma once

#include <string>

#include "table/table_catalog.h"

std::string minus(TableCatalog& catalog, std::string arguments);
