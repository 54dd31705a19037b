// What an operator call gets besides its argument text: the catalog it reads its tables from and
// adds its result to, and what the rest of the run reads after it.
//
// The query layer fills one in for every call. Operators read it only to choose how to hold
// their result; the rows they produce never depend on it.
#pragma once

#include <functional>

#include "catalog/table_catalog.h"

namespace relalg {

struct CallContext {
  TableCatalog& catalog;
  // Whether something after this call may read a table (a later call, or the output's look-up of
  // the result's name); empty when that is not known, and every table then counts as read later.
  std::function<bool(const Table&)> readLater;
  // True when nothing but the output reads the result.
  bool resultOnlyShown = false;

  bool isReadLater(const Table& table) const { return !readLater || readLater(table); }
};

}  // namespace relalg
