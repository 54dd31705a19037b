// The entry of relalg-sql: relalg-sql [--dialect sqlite|duckdb|postgres] [--data DIR] INPUT
#include <csignal>
#include <iostream>

#include "driver/run.h"
#include "sql/sql_command_line.h"
#include "sql/sql_run.h"

using namespace relalg;

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  ParsedCommandLine parsed = parseSqlCommandLine(argc, argv);
  if (parsed.help) {
    std::cout << kSqlUsage << '\n';
    return kExitSuccess;
  }
  if (!parsed.error.empty()) {
    std::cerr << "relalg-sql: error: " << parsed.error << '\n' << kSqlUsage << '\n';
    return kExitFileError;
  }
  return runRelalgSql(parsed.options, 1, std::cerr);
}
