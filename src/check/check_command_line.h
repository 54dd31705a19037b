// The command line of relalg-check:
//   relalg-check [--format text|json|csv] [--counterexample FILE] [--from-tables] [--no-hints]
//                ANSWER QUERY...
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace relalg {

enum class ReportFormat { kText, kJson, kCsv };

struct CheckOptions {
  ReportFormat format = ReportFormat::kText;
  std::optional<std::string> counterexampleFile;  // --counterexample FILE
  bool fromTables = false;                        // --from-tables
  bool hints = true;                              // off with --no-hints
  std::string answer;
  std::vector<std::string> queries;
};

inline constexpr const char* kCheckUsage =
    "usage: relalg-check [--format text|json|csv] [--counterexample FILE] [--from-tables] "
    "[--no-hints] ANSWER QUERY...";

struct ParsedCheckCommandLine {
  CheckOptions options;
  bool help = false;     // --help or -h: show the help text and stop
  bool version = false;  // --version: show the version and stop
  std::string error;     // why the command line is not valid; empty when it is
};

// Options may come in any order before or after the files, a value as "--format X" or
// "--format=X"; "--" ends the options. The first file is ANSWER, the others are QUERY files.
ParsedCheckCommandLine parseCheckCommandLine(int argc, const char* const* argv);

// What --help prints, and what --version prints.
std::string checkHelpText();
std::string checkVersionText();

}  // namespace relalg
