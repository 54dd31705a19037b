// Runs the operator that a query keyword names, over the tables of a catalog; and a whole query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "table/table_catalog.h"

// `outermost` as in OperatorRunner (query_evaluator.h).
std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments,
                        bool outermost = false);

// Evaluates the query (see query_evaluator.h) with the six operators over the catalog's tables
// and returns the text it leaves, normally the result table's name. Input tables holding at
// least `releasableListBytes` of lines give their sorted lists back once the rest of the query no
// longer names them (see list_release.h).
std::string runQuery(TableCatalog& catalog, std::string_view query,
                     std::size_t releasableListBytes);
