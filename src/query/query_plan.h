// What a query will do, known before it runs: the last call that may read each input table, so
// that a large list the table made of its rows can be given back once nothing reads it. The
// table makes the list again if it must, so a wrong plan costs time, never rows.
//
// The plan walks the parsed query (query_tree.h) and asks each call what it reads with the
// operator's own reading of its argument text (operators/argument_reading.h), a call's result
// standing for the inner call. Where it cannot tell which table a call reads (a result's name
// joined to other text), it counts every input table as read there: a plan may keep a table too
// long, never let it go too early. The source and new name of a call that renames its source in
// place (OperatorInfo::renamesSource) count as read by everything after it, the output's look-up
// included: the renamed table is read under its new name, which may also be an input table's
// name.
#pragma once

#include <cstddef>
#include <vector>

#include "catalog/table_catalog.h"
#include "query/query_tree.h"

namespace relalg {

class QueryPlan {
 public:
  // Plans `tree` over the tables the catalog holds now (the input tables).
  QueryPlan(TableCatalog& catalog, const QueryTree& tree);

  // True when nothing but the output reads the result of call `index`: it is the last call and
  // the query's text comes down to its result's name.
  bool resultOnlyShown(std::size_t index) const;

  // The input tables that call `index` may read and no later call, nor the output, does.
  const std::vector<Table*>& lastReadBy(std::size_t index) const;

 private:
  // Marks the input tables named `name`, or every input table when `name` is not known, as read
  // by call `reader`, or after every call when `reader` is kAfterEveryCall.
  void markRead(std::string_view name, std::size_t reader);
  void markAllRead(std::size_t reader);
  // Marks what `range` of the text `text` (made of `pieces`, each result one byte) names.
  void markRange(const PieceList& pieces, std::string_view text, TextRange range,
                 std::size_t reader);

  std::vector<Table*> inputs_;
  // For each input table, one more than the index of the last call that may read it: 0 when
  // none does, kAfterEveryCall when the output or what follows the query may.
  std::vector<std::size_t> lastRead_;
  // The same for every input table at once (a call whose reads are not known).
  std::size_t allReadUntil_ = 0;
  // For each call, the input tables it reads last.
  std::vector<std::vector<Table*>> lastReaders_;
  std::size_t shownCall_ = static_cast<std::size_t>(-1);  // the call whose result the query is
  static constexpr std::size_t kAfterEveryCall = static_cast<std::size_t>(-1);
};

}  // namespace relalg
