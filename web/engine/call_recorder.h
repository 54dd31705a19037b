// What the page draws as the tree of calls: every operator call of one run, as the run's
// CallObserver hears of it, kept as a record and written out as JSON.
//
// For each call, in the order the calls run (inner calls first): the keyword and argument text,
// where the call stands in the query (byte offsets of its keyword and of its ")"), the tables it
// reads with their numbers of rows, and, once it returned, its result's name, header line, number
// of rows, first rows and the time it took. A call that failed has no result. Counting a table's
// rows puts it in row order, as the trace does, so the time of a call does not include sorting its
// sources.
//
// One run at a time: the observer must outlive the run, and the recorder the observer.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/run_checks.h"

namespace relalg {

class CallRecorder {
 public:
  static constexpr std::size_t kShownRows = 20;

  struct Source {
    std::string name;
    std::optional<std::size_t> rows;  // none when no table bears the name
  };
  struct Call {
    std::string keyword;
    std::string arguments;
    std::size_t keywordPosition = 0;
    std::size_t closePosition = 0;
    std::vector<Source> sources;
    std::string sign;       // how the trace writes the operator between two sources
    bool returned = false;  // the rest is set only for a call that returned
    std::string result;
    std::string header;  // the result's header line, empty when the result names no table
    std::size_t rows = 0;
    std::vector<std::string> firstRows;  // at most kShownRows, in row order
    double milliseconds = 0;
  };

  CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // The hooks to put into RunSettings::observer.
  const CallObserver& observer() const { return observer_; }
  const std::vector<Call>& calls() const { return calls_; }

  // {"calls":[{"keyword":...,"arguments":...,"from":...,"to":...,"sources":[{"name":...,
  // "rows":N or
  // null}],"sign":...,"returned":true,"result":...,"header":...,"rows":N,"firstRows":[...],
  // "ms":T}]}; a call that did not return has only the members up to "returned". Texts are
  // written byte for byte, with '"', '\' and bytes below 0x20 escaped.
  std::string json() const;

 private:
  void before(TableCatalog& catalog, const OperatorCall& call);
  void after(TableCatalog& catalog, std::string_view result);

  CallObserver observer_;
  // Calls run one after the other: an inner call has returned before the outer one starts, so
  // a call that returns is always the last one started.
  std::vector<Call> calls_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace relalg
