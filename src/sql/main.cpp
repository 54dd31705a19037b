// The entry of relalg-sql: relalg-sql [--dialect sqlite|duckdb|postgres] [--data DIR] INPUT
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "diagnostics/messages.h"
#include "diagnostics/run_checks.h"
#include "platform/platform.h"
#include "sql/sql_command_line.h"
#include "sql/sql_run.h"

using namespace relalg;

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death.
  platform::prepareProcess();
  const platform::ArgumentList arguments(argc, argv);
  ParsedCommandLine parsed = parseSqlCommandLine(arguments.count(), arguments.values());
  if (parsed.help) {
    std::cout << kSqlUsage << '\n';
    return kExitSuccess;
  }
  if (!parsed.error.empty()) {
    std::cerr << "relalg-sql: error: " << parsed.error << '\n' << kSqlUsage << '\n';
    return kExitFileError;
  }
  RunSettings settings;
  settings.warnings = warningsWanted(std::getenv("RELALG_WARNINGS"));
  return runRelalgSql(parsed.options, platform::standardOutput(), std::cerr, settings);
}
