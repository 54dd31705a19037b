// Giving back the sorted lists of input tables that the rest of a query no longer names.
//
// Listing a large input table in row order costs a list as large as the table; once no later
// part of the query can name the table, that list is only memory. An input table makes its list
// again from its lines when it must (RowSet::releaseList), so a wrong guess here costs time,
// never a different result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"

namespace relalg {

class ListReleaser {
 public:
  // Watches the tables of the catalog now (the input tables) that hold at least `minimumBytes`
  // of lines; smaller lists are not worth the search.
  ListReleaser(TableCatalog& catalog, std::string_view query, std::size_t minimumBytes);

  // Called after each operator call, whose ")" is at `position` in the query; `pending` is the
  // text of the calls still open. Releases the lists of watched tables whose name neither the
  // rest of the query nor the pending text holds.
  void afterOperator(std::size_t position, std::string_view pending);

 private:
  struct Watched {
    Table* table;
    std::size_t lastMention;  // where the name last starts in the query, or npos
  };
  std::vector<Watched> watched_;
};

}  // namespace relalg
