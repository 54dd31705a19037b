// One run of relalg-sql: read the input as relalg does, translate the query and the tables,
// write the data files (with --data) and then the script.
//
// Exit statuses as relalg's: 0 the script was written; 1 the query cannot be evaluated, or SQL
// cannot say it the way relalg means it (refused); 2 a file cannot be read or written. A
// refused or failed run writes no script and leaves no data file behind.
#pragma once

#include <ostream>

#include "diagnostics/run_checks.h"  // RunSettings
#include "sql/sql_command_line.h"

namespace relalg {

// Writes the script to `stdoutFd` and diagnostics, "relalg-sql: error: ...", to `diagnostics`.
// Query errors and their explanations are relalg's, from relalg's checks; so are the warnings,
// given when `settings.warnings` asks for them (there is no trace).
int runRelalgSql(const SqlOptions& options, int stdoutFd, std::ostream& diagnostics,
                 RunSettings settings);

}  // namespace relalg
