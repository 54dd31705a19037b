// What an operator call gets besides its argument text: the catalog it reads its tables from and
// adds its result to, and whether anything but the output reads its result.
//
// The query layer fills one in for every call. Operators read it only to choose how to hold
// their result; the rows they produce never depend on it, and no source table ever gives up a row.
#pragma once

#include "catalog/table_catalog.h"

namespace relalg {

struct CallContext {
  TableCatalog& catalog;
  // True when nothing but the output reads the result.
  bool resultOnlyShown = false;
};

}  // namespace relalg
