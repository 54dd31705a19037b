// What a query will do, known before it runs: its operator calls in the order they run, as a
// tree (each call's table arguments name input tables or the results of inner calls), and from
// that the last call that may read each input table.
//
// The plan is made by the same left-to-right pass that runs the query (query_evaluator.h), with
// a stand-in name for each call's result instead of running it: the calls, their order and
// their argument texts are those of the real run. Where the plan cannot tell which table a call
// reads (a result's name joined to other text, a table renamed, a stand-in the query itself
// could spell), it counts every input table as read there: a plan may keep a table too long,
// never let it go too early. A rename's new name counts as read by everything after it, the
// output's look-up included: it may be an input table's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"

namespace relalg {

// One operator call of the query.
struct PlannedCall {
  std::string keyword;
  // The calls whose results stand among its arguments, as indexes into QueryPlan::calls().
  std::vector<std::size_t> inner;
};

class QueryPlan {
 public:
  // Plans `query` over the tables the catalog holds now (the input tables). `resultOnly` tells
  // that nothing but the output's look-up of the query's result reads the catalog afterwards;
  // otherwise every table counts as read after every call (readAfter), though a table's last
  // reader among the calls is still known (lastReadBy).
  QueryPlan(TableCatalog& catalog, std::string_view query, bool resultOnly);

  const std::vector<PlannedCall>& calls() const { return calls_; }

  // True when something after call `index` (a later call, or the output) may read `table`.
  // Tables the plan does not know (made by the query) always count as read later.
  bool readAfter(const Table& table, std::size_t index) const;

  // True when nothing but the output reads the result of call `index`: it is the last call and
  // the query's text comes down to its result's name.
  bool resultOnlyShown(std::size_t index) const;

  // The input tables that call `index` may read and no later call, nor the output, does.
  const std::vector<Table*>& lastReadBy(std::size_t index) const;

 private:
  // Marks input table `input`, or every input table, as read by call `reader`, or after every call
  // when `reader` is kAfterEveryCall.
  void markRead(std::size_t input, std::size_t reader);
  void markAllRead(std::size_t reader);

  std::vector<PlannedCall> calls_;
  std::vector<Table*> inputs_;
  // For each input table, one more than the index of the last call that may read it: 0 when
  // none does, kAfterEveryCall when the output or what follows the query may.
  std::vector<std::size_t> lastRead_;
  // The same for every input table at once (a call whose reads are not known).
  std::size_t allReadUntil_ = 0;
  // For each call, the input tables it reads last.
  std::vector<std::vector<Table*>> lastReaders_;
  bool resultShown_ = false;  // the query's text comes down to the last call's result
  bool readAgain_ = false;    // the catalog is read again after the query
  static constexpr std::size_t kAfterEveryCall = static_cast<std::size_t>(-1);
};

}  // namespace relalg
