/*
 * Runs parsed queries over in-memory copies of a database and turns each outcome into a result of
 * columns and rows, or a problem. The comparison of two queries builds the tables once and runs
 * both through the shared session, each run on its own catalog. The buffer the session writes to
 * is emptied before each run, so its text does not pile up. The trace function uses a session of
 * its own, because there the written text is the result.
 */
#include "check/query_runner.h"

#include <new>

#include "base/evaluation_error.h"
#include "diagnostics/run_checks.h"

namespace relalg {

namespace {

RunSettings silentSettings() {
  RunSettings settings;
  settings.program = "relalg-check";
  return settings;
}

// Schema and database are matched by index, so the database needs an entry in tables for each
// table of the schema.
MemoryTables memoryTables(const Schema& schema, const Database& database) {
  MemoryTables tables;
  for (std::size_t t = 0; t < schema.size(); ++t)
    tables.add(schema[t].name, schema[t].columns, database.tables[t]);
  return tables;
}

// Memory exhaustion and a reported problem are handled before the catalog is searched, so columns
// and rows are filled only for a run that succeeded.
QueryResult resultOf(const RunOutcome& outcome, const TableCatalog& catalog) {
  QueryResult result;
  if (outcome.outOfMemory) {
    result.problem = QueryProblem{"out of memory", EvaluationError::kNoPosition};
    return result;
  }
  if (outcome.problem) {
    result.problem = outcome.problem;
    return result;
  }
  Table* table = catalog.findLatestTable(outcome.result);
  if (table == nullptr) {
    result.problem = QueryProblem{"the query names no table", EvaluationError::kNoPosition};
    return result;
  }
  for (std::size_t i = 0; i < table->columns.size(); ++i)
    result.columns.push_back({table->columns[i], table->types[i]});
  table->rows.countRows();
  for (SetCursor row = table->rows.cursor(); row.more(); row.next())
    result.rows.emplace_back(rowText(row.entry().row));
  return result;
}

}  // namespace

// The session is given silenced_ while it is being constructed, so silenced_ must stay declared
// before session_ in the class.
QueryRunner::QueryRunner(const Schema& schema)
    : schema_(schema), session_(silentSettings(), silenced_) {}

MemoryTables QueryRunner::tablesOf(const Database& database) const {
  return memoryTables(schema_, database);
}

QueryResult QueryRunner::runOn(const ParsedQuery& query, const MemoryTables& tables) {
  TableCatalog catalog = tables.catalog();
  // Counted before the run starts, so runs that fail count too.
  ++runs_;
  // Nothing the session tells is kept.
  silenced_.str({});
  try {
    return resultOf(session_.run(query, catalog), catalog);
  } catch (const std::bad_alloc&) {
    QueryResult result;
    result.problem = QueryProblem{"out of memory", EvaluationError::kNoPosition};
    return result;
  }
}

QueryResult QueryRunner::run(const ParsedQuery& query, const Database& database) {
  return runOn(query, tablesOf(database));
}

// A query that fails never counts as a difference, and a failing first query spares the second
// run. Only rows are compared, not column names or types.
bool QueryRunner::separates(const ParsedQuery& first, const ParsedQuery& second,
                            const Database& database) {
  MemoryTables tables = tablesOf(database);
  QueryResult firstResult = runOn(first, tables);
  if (!firstResult.succeeded()) return false;
  QueryResult secondResult = runOn(second, tables);
  return secondResult.succeeded() && firstResult.rows != secondResult.rows;
}

std::string traceOfRun(const Schema& schema, const ParsedQuery& query, const Database& database) {
  std::ostringstream trace;
  RunSettings settings = silentSettings();
  settings.trace = TraceMode::kTables;
  Session session(settings, trace);
  MemoryTables tables = memoryTables(schema, database);
  TableCatalog catalog = tables.catalog();
  session.run(query, catalog);
  return trace.str();
}

}  // namespace relalg
