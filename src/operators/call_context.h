// What an operator call gets besides its argument text: the catalog it reads its tables from and
// adds its result to, and what the rest of the run reads after it.
//
// The query layer fills one in for every call. Operators read it only to choose how to hold
// their result; the rows they produce never depend on it.
#pragma once

#include <algorithm>
#include <vector>

#include "catalog/table_catalog.h"

namespace relalg {

struct CallContext {
  TableCatalog& catalog;
  // The tables that something after this call may read (a later call, or the output's look-up of
  // the result's name); null when that is not known, and every table then counts as read later.
  const std::vector<const Table*>* readLater = nullptr;
  // True when nothing but the output reads the result.
  bool resultOnlyShown = false;

  bool isReadLater(const Table& table) const {
    return readLater == nullptr ||
           std::find(readLater->begin(), readLater->end(), &table) != readLater->end();
  }
};

}  // namespace relalg
