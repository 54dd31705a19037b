// Runs a query's operator calls over the tables of a catalog, or one call alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalog/table_catalog.h"
#include "query/query_watch.h"

namespace relalg {

// What reads the catalog after the query: its tables (another query over the same catalog may
// follow), or only the output's look-up of the query's result (a run that shows it and ends).
enum class AfterQuery { kTablesReadAgain, kResultOnly };

// Runs one call of the operator `keyword` as if its result were read again after it.
std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments);

// Evaluates the query (see query_evaluator.h) over the catalog's tables and returns the text it
// leaves, normally the result table's name. The query is planned first (see query_plan.h): each
// call learns whether only the output reads its result, and once a call has read an input table
// for the last time, the table's sorted list, when large, is given back. `watch`, when given,
// hears of every call (see query_watch.h).
std::string runQuery(TableCatalog& catalog, std::string_view query,
                     AfterQuery after = AfterQuery::kTablesReadAgain,
                     const QueryWatch* watch = nullptr);

}  // namespace relalg
