/*
 * Times each operator call and counts rows between two hooks: beforeCall leaves the sources and
 * the start time in members and afterCall reads them, so the hooks must alternate, one call at a
 * time.
 */
#include "query/call_observer.h"

namespace relalg {

void CallFacts::beforeCall(const OperatorCall& call) {
  sources_.clear();
  for (TextRange source : call.reading.sources) {
    std::string_view name = source.in(call.arguments);
    Table* table = catalog_.findLatestTable(name);
    // An empty table gives a count of 0; a name without a table gives none.
    sources_.push_back({name, table ? std::optional(table->rows.countRows()) : std::nullopt});
  }
  for (CallObserver* observer : observers_) observer->callStarts(call, sources_);
  start_ = std::chrono::steady_clock::now();
}

void CallFacts::afterCall(const OperatorCall& call, std::string_view result) {
  double milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  Table* made = catalog_.findLatestTable(result);
  std::size_t rows = made != nullptr ? made->rows.countRows() : 0;
  ReturnedCall returned{call, sources_, result, made, rows, milliseconds};
  for (CallObserver* observer : observers_) observer->callReturned(returned);
}

}  // namespace relalg
