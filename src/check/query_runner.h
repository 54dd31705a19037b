// Runs parsed queries over databases (database.h) with the engine's run session: each run gets a
// fresh in-memory catalog of the database's tables, so runs never see each other's tables.
//
// One thread. A runner keeps one session for all its runs; warnings are off, and what the
// session would tell on standard error goes nowhere.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check/database.h"
#include "session/session.h"

namespace relalg {

struct QueryResult {
  std::optional<QueryProblem> problem;  // also set when the run ran out of memory
  std::vector<MemoryTables::Column> columns;
  std::vector<std::string> rows;  // in row order, each once

  bool succeeded() const { return !problem; }
};

class QueryRunner {
 public:
  explicit QueryRunner(const Schema& schema);

  QueryResult run(const ParsedQuery& query, const Database& database);

  // True when both queries run on `database` and give different rows.
  bool separates(const ParsedQuery& first, const ParsedQuery& second, const Database& database);

  std::size_t runs() const { return runs_; }

 private:
  MemoryTables tablesOf(const Database& database) const;
  // One run of `query` on a fresh catalog of `tables`.
  QueryResult runOn(const ParsedQuery& query, const MemoryTables& tables);

  const Schema& schema_;
  std::ostringstream silenced_;
  Session session_;
  std::size_t runs_ = 0;
};

// The trace of `query` over `database` with each call's table (query/trace.h), as relalg shows
// it with RELALG_TRACE=tables.
std::string traceOfRun(const Schema& schema, const ParsedQuery& query, const Database& database);

}  // namespace relalg
