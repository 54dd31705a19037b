// The `union` operator: the rows of two tables, "A,B", as one set of row texts under the
// columns of A. Returns the new table's name. (`union` itself is a reserved word.)
#pragma once

#include <string>

#include "catalog/table_catalog.h"

namespace relalg {

// How the result holds its rows. A list costs as much memory as both sides' lists together; a
// merge (see merged_lists.h) two bits a row, but each pass over it redoes some of the merge's
// work, and it keeps both sides' lists. A result only shown is best a merge.
enum class UnionResult { kList, kMergeOnly };

std::string union_(TableCatalog& catalog, std::string arguments,
                   UnionResult form = UnionResult::kList);

}  // namespace relalg
