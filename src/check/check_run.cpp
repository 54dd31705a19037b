/*
 * Judges each query file against the answer, reports the verdicts and returns the largest exit
 * status. The answer is read and run once, on empty tables; one Checker then serves all query
 * files. A check goes from cheap to costly: errors and column lists on empty tables, a proof where
 * both queries are unions of conjunctive queries, then a search for a database that separates
 * them. A database found is shrunk, run again to confirm it, and explained with traces and hints.
 */
#include "check/check_run.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "base/evaluation_error.h"
#include "base/exit_status.h"
#include "base/quoted.h"
#include "check/check_files.h"
#include "check/conjunctive.h"
#include "check/hints.h"
#include "check/query_runner.h"
#include "check/report.h"
#include "check/shrink.h"
#include "check/value_domain.h"
#include "check/verdict.h"
#include "diagnostics/messages.h"
#include "io/file_io.h"
#include "platform/platform.h"

namespace relalg {

namespace {

constexpr std::string_view kProgram = "relalg-check";

std::string errorLine(const std::string& message) {
  return diagnosticLine(kProgram, "error", message);
}

// A query that cannot run on the given tables: relalg's message, naming the file, and the caret.
std::string queryErrorIn(const std::string& path, const std::string& query,
                         const QueryProblem& problem) {
  return queryErrorText(kProgram, "in " + quoted(path) + ": " + problem.message, query,
                        problem.position);
}

// Compares position by position, so the same columns in another order count as different.
bool sameColumns(const QueryResult& first, const QueryResult& second) {
  if (first.columns.size() != second.columns.size()) return false;
  for (std::size_t i = 0; i < first.columns.size(); ++i)
    if (first.columns[i].name != second.columns[i].name ||
        first.columns[i].type != second.columns[i].type)
      return false;
  return true;
}

// Holds references to the answer, its parsed query, its result on empty tables, the options and
// the tuning, so all of these must outlive it; in checkAll they do. The answer's facts and union
// form are worked out once in the constructor and reused for each query and each edit tried as a
// hint.
class Checker {
 public:
  Checker(const AnswerFile& answer, const ParsedQuery& answerQuery,
          const QueryResult& answerOnEmpty, const CheckOptions& options, const CheckTuning& tuning)
      : answer_(answer),
        answerQuery_(answerQuery),
        answerOnEmpty_(answerOnEmpty),
        answerFacts_(readQueryFacts(answer.schema, answerQuery)),
        answerUnion_(readUnion(answer.schema, answerQuery)),
        options_(options),
        tuning_(tuning),
        runner_(answer.schema) {}

  // The error returns set only the message and no kind, so they depend on a new Verdict starting
  // as kError, the kind for which checkAll prints the message.
  Verdict check(const std::string& path, const std::string& queryText) {
    Verdict verdict;
    verdict.path = path;
    verdict.query = queryText;
    const ParsedQuery query(queryText);
    // Column lists and the errors a query can have depend on the tables' columns alone.
    QueryResult onEmpty = runner_.run(query, Database::empty(answer_.schema));
    if (!onEmpty.succeeded()) {
      verdict.error = queryErrorIn(path, queryText, *onEmpty.problem);
      return verdict;
    }
    if (!sameColumns(answerOnEmpty_, onEmpty)) {
      verdict.kind = VerdictKind::kColumnsDiffer;
      verdict.answerResult = answerOnEmpty_;
      verdict.queryResult = std::move(onEmpty);
      return verdict;
    }

    // Unions of conjunctive queries are decided: equivalent, or else each conjunctive query
    // that the other union does not contain gives a database that may tell them apart.
    std::vector<Database> canonical;
    // The proof needs both queries in union form. If either lacks it, canonical stays empty and
    // the search alone decides.
    if (std::optional<UnionQuery> queryUnion = readUnion(answer_.schema, query);
        queryUnion && answerUnion_) {
      if (equivalentUnions(*answerUnion_, *queryUnion)) {
        verdict.kind = VerdictKind::kEquivalent;
        return verdict;
      }
      // These databases are built, not taken from the given tables, so --from-tables leaves them
      // out.
      if (!options_.fromTables)
        canonical = canonicalDifferences(answer_.schema, *answerUnion_, *queryUnion);
    }

    // Draws on the facts of both queries, as a value that only one of them mentions may be what
    // separates them.
    const ValueDomain domain(answer_.schema, answer_.given, answerFacts_,
                             readQueryFacts(answer_.schema, query), tuning_.givenPerColumn,
                             tuning_.freshValues);
    Search search(runner_, answerQuery_, query, answer_.schema, answer_.given, domain,
                  tuning_.search);
    SearchOutcome found = search.run(options_.fromTables, canonical);
    verdict.searched = found.searched;
    // Unions just found not equivalent can end here too, when no database tried tells them apart,
    // as may happen with --from-tables.
    if (!found.separating) {
      verdict.kind = VerdictKind::kNoDifferenceFound;
      return verdict;
    }
    // The search is handed on because shrink uses it again to look for small databases over the
    // same domain.
    Database smallest = shrink(query, search, *found.separating);

    // Shown only once both queries, run again, give different rows on it.
    verdict.answerResult = runner_.run(answerQuery_, smallest);
    verdict.queryResult = runner_.run(query, smallest);
    if (!verdict.answerResult.succeeded() || !verdict.queryResult.succeeded() ||
        verdict.answerResult.rows == verdict.queryResult.rows) {
      verdict.error =
          errorLine("in " + quoted(path) + ": a counterexample found did not hold when run again");
      return verdict;
    }
    verdict.kind = VerdictKind::kDiffers;
    verdict.fromGiven = answer_.given.contains(smallest);
    verdict.answerTrace = traceOfRun(answer_.schema, answerQuery_, smallest);
    verdict.queryTrace = traceOfRun(answer_.schema, query, smallest);
    if (options_.hints) verdict.hints = hints(query, smallest);
    // Moved last, since the traces and hints above still read it.
    verdict.counterexample = std::move(smallest);
    return verdict;
  }

 private:
  // The edits of `query` that agree with the answer wherever the checker looks, cheapest first.
  std::vector<Hint> hints(const ParsedQuery& query, const Database& counterexample) {
    // The material for edits: the column names of all tables, the answer's result columns for
    // projections, and the constants of both queries, each value once.
    EditValues values;
    for (const TableShape& table : answer_.schema)
      for (const auto& column : table.columns) values.columns.push_back(column.name);
    for (const auto& column : answerOnEmpty_.columns) values.projectable.push_back(column.name);
    const QueryFacts queryFacts = readQueryFacts(answer_.schema, query);
    for (const QueryFacts* facts : {&answerFacts_, &queryFacts})
      for (const Constant& constant : facts->constants)
        if (std::find(values.literals.begin(), values.literals.end(), constant.value) ==
            values.literals.end())
          values.literals.push_back(constant.value);

    std::vector<Hint> found;
    std::vector<std::string> tried;
    std::size_t searches = 0;
    const auto start = std::chrono::steady_clock::now();
    const Database empty = Database::empty(answer_.schema);
    for (const QueryEdit& edit : singleEdits(query, values)) {
      // Stops at enough hints or enough distinct texts. A repeated text does not count towards the
      // second limit, because it is skipped before it is added to tried.
      if (found.size() >= tuning_.shownHints || tried.size() >= tuning_.hintEdits) break;
      std::string text = edit.applyTo(query.text);
      // Different edits can give the same text, which needs testing only once.
      if (std::find(tried.begin(), tried.end(), text) != tried.end()) continue;
      tried.push_back(text);
      const ParsedQuery edited(text);
      QueryResult onEmpty = runner_.run(edited, empty);
      // Cheap tests come before the search: the edited query must run, have the answer's columns,
      // and agree with the answer on the very database where the original query did not.
      if (!onEmpty.succeeded() || !sameColumns(answerOnEmpty_, onEmpty) ||
          !agreesOn(edited, counterexample))
        continue;
      if (!agreesEverywhere(edited, searches, start)) continue;
      found.push_back({std::move(text), edit.begin});
    }
    return found;
  }

  // A run that fails counts as disagreement, so an edit that breaks on this database is never
  // offered.
  bool agreesOn(const ParsedQuery& edited, const Database& database) {
    QueryResult first = runner_.run(answerQuery_, database);
    QueryResult second = runner_.run(edited, database);
    return first.succeeded() && second.succeeded() && first.rows == second.rows;
  }

  // Proved equivalent, or not told apart by a search as wide as the query's, the given tables
  // included (none when the hints' budget of searches or of time is spent).
  bool agreesEverywhere(const ParsedQuery& edited, std::size_t& searches,
                        std::chrono::steady_clock::time_point start) {
    // With both in union form the proof settles it either way and uses up none of the search
    // budget.
    if (std::optional<UnionQuery> editedUnion = readUnion(answer_.schema, edited);
        editedUnion && answerUnion_)
      return equivalentUnions(*answerUnion_, *editedUnion);
    // A spent budget gives false, so an edit that was not examined is not shown as a hint. The
    // time is read only before a search starts; this limit does not cut short one already running.
    if (searches >= tuning_.hintSearches ||
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            tuning_.hintSeconds)
      return false;
    // The counter belongs to hints(), so the limit covers all edits of one query together.
    ++searches;
    const QueryFacts editedFacts = readQueryFacts(answer_.schema, edited);
    const ValueDomain domain(answer_.schema, answer_.given, answerFacts_, editedFacts,
                             tuning_.givenPerColumn, tuning_.freshValues);
    Search search(runner_, answerQuery_, edited, answer_.schema, answer_.given, domain,
                  tuning_.search);
    return !search.run(options_.fromTables).separating;
  }

  // A 1-minimal part of `separating`, then anything smaller: a smaller part of it, or (when
  // values may be made up) a smaller database over the domain.
  Database shrink(const ParsedQuery& query, Search& search, const Database& separating) {
    // Works in three steps, each starting from the row count the one before reached: drop rows
    // from the database found, look for a smaller part of the pool, then try databases built from
    // the domain. A step that finds nothing leaves the result as it was.
    const Schema& schema = answer_.schema;
    Database smallest = removeRows(runner_, answerQuery_, query, schema, separating);
    // A part of the given tables may be smaller than any part of the part that was found.
    const Database& pool = answer_.given.contains(separating) ? answer_.given : separating;
    if (std::optional<Database> part = smallestPart(runner_, answerQuery_, query, schema, pool,
                                                    smallest.rowCount(), tuning_.partBudget))
      smallest = std::move(*part);
    for (bool withGiven : {false, true}) {
      // Tested on each turn because the first may already get down to one row. With --from-tables
      // nothing may be built, so the loop ends at once.
      if (options_.fromTables || smallest.rowCount() <= 1) break;
      std::size_t reached = 0;
      // Tries without the given values first, then with them. What is built goes through
      // removeRows again, so the result has no row to spare, as after the first step.
      if (std::optional<Database> built =
              search.smallDatabases(smallest.rowCount(), withGiven, reached))
        smallest = removeRows(runner_, answerQuery_, query, schema, *built);
    }
    return smallest;
  }

  const AnswerFile& answer_;
  const ParsedQuery& answerQuery_;
  const QueryResult& answerOnEmpty_;
  const QueryFacts answerFacts_;
  // Empty when the answer has no union form; no query or edit can then be proved equivalent, and
  // searches decide.
  const std::optional<UnionQuery> answerUnion_;
  const CheckOptions& options_;
  const CheckTuning& tuning_;
  QueryRunner runner_;
};

// Writes the whole text to the file at path and prints the reason if any step fails.
bool writeCounterexample(const std::string& path, const std::string& text,
                         std::ostream& diagnostics) {
  platform::File fd = platform::kNoFile;
  int error = platform::openForWriting(path, platform::WriteMode::kEmpty, fd);
  if (error == 0) {
    FileHandle file(fd);
    error = platform::writeAll(fd, text.data(), text.size());
    // Closing can bring up a write error that writeAll did not see, so its result counts too, but
    // an earlier error is the one reported.
    if (int closeError = file.close(); error == 0) error = closeError;
  }
  if (error != 0) {
    diagnostics << errorLine("cannot write counterexample file " + quoted(path) + ": " +
                             systemReason(error));
    return false;
  }
  return true;
}

// An answer that cannot be read or run ends everything before the report begins. A query file with
// the same trouble only gets an error verdict of its own, and the loop goes on to the next.
int checkAll(const CheckOptions& options, std::ostream& out, std::ostream& diagnostics,
             const CheckTuning& tuning) {
  AnswerFile answer;
  std::string error;
  if (!readAnswerFile(options.answer, answer, error)) {
    diagnostics << errorLine(error);
    return kExitFileError;
  }
  QueryRunner runner(answer.schema);
  const ParsedQuery answerQuery(answer.query);
  // An empty database is enough here, since the result's columns and the errors a query can have
  // do not depend on rows.
  const QueryResult answerOnEmpty = runner.run(answerQuery, Database::empty(answer.schema));
  if (!answerOnEmpty.succeeded()) {
    diagnostics << queryErrorIn(options.answer, answer.query, *answerOnEmpty.problem);
    return kExitFileError;
  }

  Checker checker(answer, answerQuery, answerOnEmpty, options, tuning);
  Report report(options.format, answer.schema, options.answer, out);
  report.begin();
  int status = kExitSuccess;
  for (const std::string& path : options.queries) {
    const auto start = std::chrono::steady_clock::now();
    Verdict verdict;
    std::string queryText;
    if (!readQueryFile(path, queryText, error)) {
      verdict.path = path;
      verdict.error = errorLine(error);
    } else {
      verdict = checker.check(path, queryText);
    }
    // Covers reading the file and checking it, but not writing the counterexample.
    verdict.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Goes to the diagnostics in addition to the report, which receives the same verdict next.
    if (verdict.kind == VerdictKind::kError) diagnostics << verdict.error;
    report.add(verdict);
    // Keeps the largest status: after 0, 2 and 1 it is 2, so a later, milder verdict cannot hide
    // an error.
    status = std::max(status, verdictStatus(verdict.kind));
    // Without a counterexample the file is not opened, so whatever is at that path stays. A failed
    // write raises the status although the verdict itself stands.
    if (options.counterexampleFile && verdict.counterexample &&
        !writeCounterexample(*options.counterexampleFile,
                             counterexampleInput(queryText, answer.schema, *verdict.counterexample),
                             diagnostics))
      status = kExitFileError;
  }
  return status;
}

}  // namespace

int runRelalgCheck(const CheckOptions& options, std::ostream& out, std::ostream& diagnostics,
                   const CheckTuning& tuning) {
  // Running out of memory ends the whole run, the remaining query files included. Other exceptions
  // pass through to the caller.
  try {
    return checkAll(options, out, diagnostics, tuning);
  } catch (const std::bad_alloc&) {
    diagnostics << errorLine("out of memory");
    return kExitFileError;
  }
}

}  // namespace relalg
