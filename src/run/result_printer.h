// Writing the result table: its header line "name(col type,...)" and its rows in row order.
#pragma once

#include <string_view>

#include "catalog/table_catalog.h"
#include "io/output_buffer.h"

namespace relalg {

// The console form: the table created last under `name`. Returns false when none exists.
bool printTable(TableCatalog& catalog, std::string_view name, OutputBuffer& out);

// The file form: the table created first under `name`. Returns false when none exists.
bool printTableFileForm(TableCatalog& catalog, std::string_view name, OutputBuffer& out);

}  // namespace relalg
