// The command line of relalg-sql: relalg-sql [--dialect sqlite|duckdb|postgres] [--data DIR] INPUT
#pragma once

#include <optional>
#include <string>

#include "sql_text/dialect.h"

namespace relalg {

struct SqlOptions {
  Dialect dialect = Dialect::kSqlite;
  std::optional<std::string> dataFolder;  // --data DIR
  std::string input;
};

inline constexpr const char* kSqlUsage =
    "usage: relalg-sql [--dialect sqlite|duckdb|postgres] [--data DIR] INPUT";

struct ParsedCommandLine {
  SqlOptions options;
  bool help = false;  // --help: show the usage and stop
  std::string error;  // why the command line is not valid; empty when it is
};

// Options may come in any order before or after INPUT, as "--dialect X" or "--dialect=X"; "--"
// ends the options.
ParsedCommandLine parseSqlCommandLine(int argc, const char* const* argv);

}  // namespace relalg
