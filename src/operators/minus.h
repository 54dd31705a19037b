// The `minus` operator: the rows of A that are not rows of B, "A,B", compared as whole row
// texts, under the columns of A. Returns the new table's name.
#pragma once

#include <string>

#include "catalog/table_catalog.h"

namespace relalg {

// Whether anything reads the first side A after this call. When nothing does, texts that A
// gathers in row order for this call may hold the result's rows themselves.
enum class FirstSideUse { kReadLater, kLastUse };

std::string minus(TableCatalog& catalog, std::string arguments,
                  FirstSideUse firstSide = FirstSideUse::kReadLater);

}  // namespace relalg
