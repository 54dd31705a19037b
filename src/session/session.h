// One run of a query, written once for every program that runs one: relalg (run/relalg_run.h),
// relalg-sql, the page, and a program that runs one query over many small catalogs.
//
//   Session session(settings, diagnostics);
//   std::string text = session.readInput(bytes, size, catalog, echo);  // or memory_tables.h
//   session.checkInput(catalog);
//   ParsedQuery query(std::move(text));  // parsed once, for any number of runs
//   RunOutcome outcome = session.run(query, catalog);
//   session.finish();
//
// A run goes through the checks and listeners the settings ask for (diagnostics/run_checks.h):
// warnings, the errors that name their cause, the trace, an observer of the calls. Its outcome
// is the result table's name or the problem, with the same message and place in the query that
// every program shows. Nothing here writes a file or a byte of a result; the caller does, as it
// will (relalg echoes the input and prints the table, relalg-sql writes a script).
//
// One thread. A session may run any number of times, one run after the other, each over a
// catalog of its own; the checks of a run read its catalog and query until the next run starts
// or the session ends. What the checks know of an input's lines serves the runs over the catalog
// it was read into, and is dropped for a run over any other. Warnings count over all runs of a
// session.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "catalog/table_catalog.h"
#include "diagnostics/run_checks.h"
#include "io/file_io.h"
#include "io/output_buffer.h"
#include "query/query_tree.h"
#include "query/query_watch.h"

namespace relalg {

// The query text and its tree, parsed once (query/query_tree.h). Runs only read it.
struct ParsedQuery {
  explicit ParsedQuery(std::string queryText)
      : text(std::move(queryText)), tree(parseQuery(text)) {}

  std::string text;
  QueryTree tree;
};

struct RunOutcome {
  // The result table's name, without a problem; the catalog's latest table of that name.
  std::string result;
  std::optional<QueryProblem> problem;
  // The evaluation ran out of memory; neither a result nor a problem.
  bool outOfMemory = false;

  bool succeeded() const { return !problem && !outOfMemory; }
};

// Opens the input file at `path` and reads it whole (io/file_io.h), leaving it open for the
// caller: relalg compares it with the output and echoes from it. 0 or the errno of the failure.
int readInputFile(const std::string& path, FileHandle& file, FileContent& content);
// "cannot read input file "PATH": REASON".
std::string inputFileMessage(const std::string& path, int errorNumber);

class Session {
 public:
  // `settings.observer` and `diagnostics` must outlive the session.
  Session(const RunSettings& settings, std::ostream& diagnostics);

  // Reads an input text (input/input_reader.h: `bytes` holds `size` bytes and a spare one, and
  // must outlive the catalog's tables) into `catalog`, echoing it into `echo`; returns the query
  // text. What the checks need of the input's lines is kept.
  std::string readInput(char* bytes, std::size_t size, TableCatalog& catalog, OutputBuffer& echo);
  // The same for an input text in memory, copied into storage the catalog keeps; no echo.
  std::string readInput(std::string_view text, TableCatalog& catalog);
  // The warnings about the input read into `catalog`, once the echo is out.
  void checkInput(const TableCatalog& catalog);

  // Evaluates `query` over `catalog`, whose tables are its input tables so far, adding the
  // tables the calls make. `inputBytes`: the size of the input text, 0 for a catalog built in
  // memory (it chooses between messages about a missing result: an empty query is told as an
  // empty input without one).
  RunOutcome run(const ParsedQuery& query, TableCatalog& catalog, std::size_t inputBytes = 0);

  // The same with another evaluation of the tree over `catalog` (relalg-sql translates the calls
  // instead of running them): it gets the hooks of the checks and returns the text the query
  // leaves. `inputRows`: see QueryChecks.
  using Evaluation = std::function<std::string(const QueryTree& tree, const QueryWatch* watch)>;
  RunOutcome run(const ParsedQuery& query, TableCatalog& catalog, std::size_t inputBytes,
                 const Evaluation& evaluate, const TableCatalog* inputRows);

  // Says how many warnings were not shown; the last call.
  void finish() { checks_.finish(); }

 private:
  RunChecks checks_;
  const TableCatalog* readInto_ = nullptr;  // the catalog readInput filled, if any
};

}  // namespace relalg
