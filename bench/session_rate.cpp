// How many runs a second the run session (src/session/session.h) makes of one small parsed query
// over fresh catalogs built in memory, the way a program that grades a query against an answer
// runs two queries thousands of times:
//
//   session_rate [SECONDS]      default 2
//
// The query is a select, a join and a project over two tables of 10 rows. Each run builds a
// fresh catalog from the in-memory tables and runs the query once with the checks that explain
// errors (warnings and trace off), in one session, and then again with a session of its own per
// run. Prints one line for each.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/run_checks.h"
#include "session/memory_tables.h"
#include "session/session.h"

using namespace relalg;

namespace {

using Clock = std::chrono::steady_clock;

MemoryTables smallTables() {
  std::vector<std::string> emp, dept;
  const char* depts[] = {"sales", "it", "hr", "ops"};
  for (int i = 0; i < 10; ++i) {
    emp.push_back(std::to_string(i) + ",name" + std::to_string(i) + "," + depts[i % 4]);
    dept.push_back(std::string(depts[i % 4]) + "," + std::to_string(i));
  }
  MemoryTables tables;
  tables.add("emp", {{"id", "int"}, {"name", "text"}, {"dept", "text"}}, emp);
  tables.add("dept", {{"dept", "text"}, {"floor", "int"}}, dept);
  return tables;
}

// Runs for about `seconds` and returns the runs a second; `oneSession`: all runs in one session.
double measure(const MemoryTables& tables, const ParsedQuery& query, double seconds,
               bool oneSession) {
  std::ostringstream diagnostics;
  RunSettings settings;
  Session shared(settings, diagnostics);
  std::size_t runs = 0;
  std::size_t firstRows = 0;  // every run gives as many rows as the first
  Clock::time_point start = Clock::now();
  Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point now = start;
  while (now < end) {
    for (int i = 0; i < 100; ++i) {
      TableCatalog catalog = tables.catalog();
      RunOutcome outcome;
      if (oneSession) {
        outcome = shared.run(query, catalog);
      } else {
        Session own(settings, diagnostics);
        outcome = own.run(query, catalog);
      }
      if (!outcome.succeeded()) {
        std::cerr << "session_rate: the query failed\n";
        std::exit(1);
      }
      std::size_t rows = catalog.findLatestTable(outcome.result)->rows.countRows();
      if (runs++ == 0) firstRows = rows;
      if (rows != firstRows || rows == 0) {
        std::cerr << "session_rate: run " << runs << " gave " << rows << " rows\n";
        std::exit(1);
      }
    }
    now = Clock::now();
  }
  double elapsed = std::chrono::duration<double>(now - start).count();
  return static_cast<double>(runs) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (seconds <= 0) seconds = 2.0;
  MemoryTables tables = smallTables();
  const ParsedQuery query("project(join(select(emp,NEQ(dept,ops)),dept),name,floor)");
  std::cout << "one session:         " << static_cast<long>(measure(tables, query, seconds, true))
            << " runs/s\n";
  std::cout << "a session per run:   " << static_cast<long>(measure(tables, query, seconds, false))
            << " runs/s\n";
  return 0;
}
