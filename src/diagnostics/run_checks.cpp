/*
 * Reads the run's settings from the environment, turns what was noted while reading the input into
 * warnings, and wires the checks and the trace to a query's evaluation. afterInput reports on the
 * notes; watch builds fresh checks for one query and returns hooks that forward each event to
 * them. missingResult and checkResult draw on what those hooks collected, so they belong after the
 * evaluation. The checks share one warnings sink, and with it one limit.
 */
#include "diagnostics/run_checks.h"

#include <cstdlib>

#include "base/quoted_excerpt.h"
#include "diagnostics/layout_checks.h"

namespace relalg {

namespace {

// The first line of a block that defines no table, with a hint when it nearly does.
std::string blockWithoutSchema(const std::string& firstLine) {
  // Called only for blocks noted as having no schema line, so the text states that as a fact.
  std::string message =
      "a table block has no line that ends in \")\", so it defines no table " +
      std::string("and its lines are only copied to the output file; it starts ") +
      quotedExcerpt(firstLine);
  std::size_t close = firstLine.rfind(')');
  // For "emp(id int)" followed by two spaces, the ")" is at 10 and the size is 13; only blanks
  // follow, so the hint is added. A ")" at the very end or before other text gives no hint.
  if (close != std::string::npos && close + 1 < firstLine.size() &&
      firstLine.find_first_not_of(" \t", close + 1) == std::string::npos)
    message += " (spaces follow its \")\")";
  return message;
}

}  // namespace

RunSettings settingsFromEnvironment(std::ostream& diagnostics) {
  RunSettings settings;
  settings.warnings = warningsWanted(std::getenv("RELALG_WARNINGS"));
  const char* trace = std::getenv("RELALG_TRACE");
  std::optional<TraceMode> mode = traceModeFrom(trace);
  // An unknown value leaves the trace at its default, off, and is mentioned only when warnings are
  // on.
  if (mode) {
    settings.trace = *mode;
  } else if (settings.warnings) {
    diagnostics << "relalg: warning: RELALG_TRACE is " << quotedExcerpt(trace)
                << ", neither \"calls\" nor \"tables\"; no trace\n";
  }
  return settings;
}

RunChecks::RunChecks(const RunSettings& settings, std::ostream& diagnostics)
    : settings_(settings),
      diagnostics_(diagnostics),
      warnings_(diagnostics, settings.warnings, Warnings::kDefaultLimit, settings.program) {}

void RunChecks::afterInput(const TableCatalog& catalog) {
  // Comes before the test below because watch() hands the layout to the checks whether or not
  // warnings are on.
  layout_.keepNamedRows();
  if (!warnings_.enabled()) return;
  if (notes_.byteOrderMark)
    warnings_.add("the input file starts with a byte-order mark; the query is read without it");
  for (const std::string& firstLine : notes_.blocksWithoutSchema)
    warnings_.add(blockWithoutSchema(firstLine));
  for (const InputNotes::WideRows& wide : notes_.wideRows) {
    const Table& table = *wide.table;
    warnings_.add("table " + quotedExcerpt(table.name) + " has " + std::to_string(wide.count) +
                  (wide.count == 1 ? " row" : " rows") + " with more values than its " +
                  std::to_string(table.columns.size()) +
                  (table.columns.size() == 1 ? " column" : " columns") + ", the first " +
                  quotedExcerpt(wide.first) + "; the extra values stay part of the row");
  }
  checkInputTables(catalog, warnings_);
  checkRowLayout(layout_, warnings_);
}

const QueryWatch* RunChecks::watch(TableCatalog& catalog, const QueryTree& tree,
                                   std::string_view query, const TableCatalog* inputRows) {
  // Replaces the checks of an earlier query, together with the calls they had collected.
  checks_.emplace(catalog, tree, query, warnings_, inputNotes(), &layout_, inputRows);
  trace_.reset();
  // The facts are built for one catalog, so those of an earlier query must not stay.
  facts_.reset();
  if (settings_.trace != TraceMode::kOff || settings_.observer != nullptr) {
    facts_.emplace(catalog);
    // emplace returns a reference to the trace inside trace_, so the trace must stay in place as
    // long as the facts report to it.
    if (settings_.trace != TraceMode::kOff)
      facts_->listen(trace_.emplace(settings_.trace, diagnostics_));
    if (settings_.observer != nullptr) facts_->listen(*settings_.observer);
  }
  // The hooks capture plain pointers into checks_ and facts_. They hold until the next watch() or
  // the end of this object, and the returned watch_ must not be used after that.
  QueryChecks* checks = &*checks_;
  CallFacts* facts = facts_ ? &*facts_ : nullptr;
  // The checks come first and last, so that the time of a call is its own.
  watch_.beforeCall = [checks, facts](const OperatorCall& call) {
    checks->beforeCall(call);
    if (facts) facts->beforeCall(call);
  };
  watch_.afterCall = [checks, facts](const OperatorCall& call, std::string_view result) {
    if (facts) facts->afterCall(call, result);
    checks->afterCall(call, result);
  };
  watch_.otherCall = [checks](const TextCall& call, std::string_view name) {
    checks->otherCall(call, name);
  };
  watch_.unclosedCall = [checks](const UnclosedCall& call, std::string_view name) {
    checks->unclosedCall(call, name);
  };
  watch_.explainError = [checks](EvaluationError& error) { checks->explainError(error); };
  return &watch_;
}

QueryProblem RunChecks::missingResult(std::string_view result, std::size_t inputBytes) const {
  // Without a watch() there are no checks to ask, so only the general answer is left, with no
  // place in the query.
  if (!checks_)
    return {"the query's result " + quotedExcerpt(result) + " names no table",
            EvaluationError::kNoPosition};
  return checks_->missingResult(result, inputBytes);
}

void RunChecks::checkResult(std::string_view result) {
  if (checks_) checks_->checkResult(result);
}

}  // namespace relalg
