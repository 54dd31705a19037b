// What an operator call gets besides its argument text: the catalog it reads its tables from and
// adds its result to, and what the rest of the run reads after it.
//
// The query layer fills one in for every call. Operators read it only to choose how to hold
// their result; the rows they produce never depend on it.
#pragma once

#include <functional>
#include <string_view>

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

  // True when the call that makes the result `resultName` may take over what `source` holds:
  // nothing after the call reads the source, and the output, which shows the first table of the
  // result's name, cannot show it either. The one check before rows are taken over in place.
  bool mayTakeOver(const Table& source, std::string_view resultName) const {
    return !isReadLater(source) && catalog.findTable(resultName) == nullptr;
  }
};

}  // namespace relalg
