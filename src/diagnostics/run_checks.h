// Everything a run tells on standard error besides its errors: the warnings (warnings.h) about
// the input, the query's calls and the result, and the trace of the calls (query/trace.h); and
// the errors that name their cause (query_checks.h). The run session (session/session.h) hands
// it each stage of the run.
//
// With warnings and trace off it reads no row and adds nothing measurable to a run: the checks
// that explain errors look only at calls.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "catalog/table_catalog.h"
#include "diagnostics/query_checks.h"
#include "diagnostics/warnings.h"
#include "input/input_reader.h"
#include "query/call_observer.h"
#include "query/query_watch.h"
#include "query/trace.h"

namespace relalg {

struct RunSettings {
  bool warnings = false;
  TraceMode trace = TraceMode::kOff;
  // The name that starts each diagnostic line.
  std::string_view program = "relalg";
  // Hears of every operator call beside the trace, for a front end that shows the calls (see
  // query/call_observer.h); none when null. It must outlive the run.
  CallObserver* observer = nullptr;
};

// The settings that RELALG_WARNINGS and RELALG_TRACE ask for; an unknown trace value is reported
// on `diagnostics` as a warning and means no trace.
RunSettings settingsFromEnvironment(std::ostream& diagnostics);

class RunChecks {
 public:
  RunChecks(const RunSettings& settings, std::ostream& diagnostics);

  // Where readInput puts what it notices; null when warnings are off.
  InputNotes* inputNotes() { return warnings_.enabled() ? &notes_ : nullptr; }
  // Where readInput puts where the lines went.
  InputLayout* inputLayout() { return &layout_; }
  // Warnings about the input, once it is read.
  void afterInput(const TableCatalog& catalog);
  // Drops what readInput noted, before a run over tables no input file holds.
  void forgetInput() {
    notes_ = InputNotes{};
    layout_ = InputLayout{};
  }
  // The hooks for evaluating `query`, parsed into `tree`, over `catalog`; all three must outlive
  // the checks. `inputRows`: see QueryChecks.
  const QueryWatch* watch(TableCatalog& catalog, const QueryTree& tree, std::string_view query,
                          const TableCatalog* inputRows = nullptr);
  // Why the result names no table (see QueryChecks::missingResult).
  QueryProblem missingResult(std::string_view result, std::size_t inputBytes) const;
  // Warnings about a result that names a table.
  void checkResult(std::string_view result);
  // Says how many warnings were not shown.
  void finish() { warnings_.finish(); }

 private:
  RunSettings settings_;
  std::ostream& diagnostics_;
  Warnings warnings_;
  InputNotes notes_;
  InputLayout layout_;
  std::optional<QueryChecks> checks_;
  std::optional<CallTrace> trace_;
  std::optional<CallFacts> facts_;  // only when someone listens to the calls
  QueryWatch watch_;
};

}  // namespace relalg
