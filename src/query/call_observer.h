// What a run shows of its operator calls, gathered once for every listener: the trace
// (trace.h) and the page's tree of calls (web/engine/call_recorder.h) read the same facts.
//
// For each call: the tables its arguments name as sources, with their numbers of rows, before it
// runs; once it returned, its result's name, the table that bears it and its rows, and the time
// the call took. Counting a table's rows puts it in row order, which the call would mostly do
// itself; the clock starts after the sources are counted and stops before the result is, so the
// time is the call's own work and the same for every listener.
//
// CallFacts hangs on a QueryWatch: nothing of this runs in a run that nobody listens to. A
// listener may keep what it is handed only by copying it; it must change no table.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"
#include "query/query_watch.h"

namespace relalg {

struct SourceRows {
  std::string_view name;            // as the arguments name it
  std::optional<std::size_t> rows;  // none when no table bears the name
};

struct ReturnedCall {
  const OperatorCall& call;
  const std::vector<SourceRows>& sources;
  std::string_view result;
  Table* made;       // the table the result names, null when none does
  std::size_t rows;  // made's, 0 without one
  double milliseconds;
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  // Before the call runs; a call that fails is heard of here only.
  virtual void callStarts(const OperatorCall&, const std::vector<SourceRows>&) {}
  // Once it returned.
  virtual void callReturned(const ReturnedCall& call) = 0;
};

// Gathers the facts of each call of a run over `catalog` and hands them to its listeners, in the
// order they were added. One run at a time; catalog and listeners must outlive it.
class CallFacts {
 public:
  explicit CallFacts(TableCatalog& catalog) : catalog_(catalog) {}

  void listen(CallObserver& observer) { observers_.push_back(&observer); }

  // Hooks for the QueryWatch.
  void beforeCall(const OperatorCall& call);
  void afterCall(const OperatorCall& call, std::string_view result);

 private:
  TableCatalog& catalog_;
  std::vector<CallObserver*> observers_;
  std::vector<SourceRows> sources_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace relalg
