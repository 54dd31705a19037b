// Runs the operator that a query keyword names, over the tables of a catalog; and a whole query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalog/table_catalog.h"
#include "query/query_watch.h"

namespace relalg {

// What is read after a query: the catalog's tables (another query over the same catalog may
// follow), or only the query's result (a run that shows the result and ends). Only then may the
// query's outermost call take over what the tables it reads hold.
enum class AfterQuery { kTablesReadAgain, kResultOnly };

// `outermost` as in OperatorRunner (query_evaluator.h).
std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments,
                        bool outermost = false, AfterQuery after = AfterQuery::kTablesReadAgain);

// Evaluates the query (see query_evaluator.h) with the six operators over the catalog's tables
// and returns the text it leaves, normally the result table's name. Input tables holding at
// least `releasableListBytes` of lines give their sorted lists back once the rest of the query no
// longer names them (see list_release.h). `watch`, when given, hears of every call (see
// query_watch.h).
std::string runQuery(TableCatalog& catalog, std::string_view query, std::size_t releasableListBytes,
                     AfterQuery after = AfterQuery::kTablesReadAgain,
                     const QueryWatch* watch = nullptr);

}  // namespace relalg
