// What the page draws as the tree of calls: every operator call of one run, as the run's
// CallFacts hand it over (query/call_observer.h, the trace's facts too), kept as a record and
// written out as JSON.
//
// For each call, in the order the calls run (inner calls first): the keyword and argument text,
// where the call stands in the query (byte offsets of its keyword and of its ")"), the tables it
// reads with their numbers of rows, and, once it returned, its result's name, header line, number
// of rows, first rows and the time it took. A call that failed has no result. The time is the
// call's own work, as the trace shows it.
//
// One run at a time: the observer must outlive the run, and the recorder the observer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "query/call_observer.h"

namespace relalg {

class CallRecorder : public CallObserver {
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

  CallRecorder() = default;
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // What to put into RunSettings::observer.
  CallObserver& observer() { return *this; }
  const std::vector<Call>& calls() const { return calls_; }

  void callStarts(const OperatorCall& call, const std::vector<SourceRows>& sources) override;
  void callReturned(const ReturnedCall& call) override;

  // {"calls":[{"keyword":...,"arguments":...,"from":...,"to":...,"sources":[{"name":...,
  // "rows":N or
  // null}],"sign":...,"returned":true,"result":...,"header":...,"rows":N,"firstRows":[...],
  // "ms":T}]}; a call that did not return has only the members up to "returned". Texts are
  // written byte for byte, with '"', '\' and bytes below 0x20 escaped.
  std::string json() const;

 private:
  // Calls run one after the other: an inner call has returned before the outer one starts, so
  // a call that returns is always the last one started.
  std::vector<Call> calls_;
};

}  // namespace relalg
