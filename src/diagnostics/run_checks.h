// Everything a run tells on standard error besides its errors: the warnings (warnings.h) about
// the input, the query's calls and the result, and the trace of the calls (query/trace.h); and
// the errors that name their cause (query_checks.h). run.cpp hands it each stage of the run.
//
// With warnings and trace off it reads no row and adds nothing measurable to a run: the checks
// that explain errors look only at calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "catalog/table_catalog.h"
#include "diagnostics/query_checks.h"
#include "diagnostics/warnings.h"
#include "input/input_reader.h"
#include "query/query_watch.h"
#include "query/trace.h"

namespace relalg {

// Hears of every operator call of a run, for a front end that shows the calls: just before the
// call runs and first thing after it returned, with the run's catalog to look its tables up in.
// A hook may count and order a table's rows, as the trace does, and must change nothing else. A
// call that fails is heard of before it runs only.
struct CallObserver {
  std::function<void(TableCatalog& catalog, const OperatorCall& call)> beforeCall;
  std::function<void(TableCatalog& catalog, const OperatorCall& call, std::string_view result)>
      afterCall;
};

struct RunSettings {
  bool warnings = false;
  TraceMode trace = TraceMode::kOff;
  // The name that starts each diagnostic line.
  std::string_view program = "relalg";
  const CallObserver* observer = nullptr;  // none when null; it must outlive the run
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
  // The hooks for evaluating `query`, parsed into `tree`, over `catalog`; all three must outlive
  // the checks. `inputRows`: see QueryChecks.
  const QueryWatch* watch(TableCatalog& catalog, const QueryTree& tree, std::string_view query,
                          const TableCatalog* inputRows = nullptr);
  // Why the result names no table (see QueryChecks::missingResult).
  QueryChecks::Problem missingResult(std::string_view result, std::size_t inputBytes) const;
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
  QueryWatch watch_;
};

}  // namespace relalg
