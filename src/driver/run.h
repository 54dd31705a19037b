// One run of the program: choose the files, echo the input, evaluate the query, write the result.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/command_line.h"

namespace relalg {

struct RunSettings;

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitQueryError = 1;  // the query cannot be evaluated
inline constexpr int kExitFileError = 2;   // a file cannot be read or written

// Runs with the given paths, writing the result table to `stdoutFd` and diagnostics to
// `diagnostics`. Returns the exit status. Without settings there are no warnings and no trace
// (see run_checks.h).
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics);
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics,
              const RunSettings& settings);

// "relalg: error: <message>" and a line feed, for `program` "relalg" and `kind` "error": the one
// form of every diagnostic line. Whatever input text the message holds is shown as valid UTF-8
// with no control bytes (base/quoted.h).
std::string diagnosticLine(std::string_view program, std::string_view kind,
                           std::string_view message);

// A query error as both programs write it: its line, then the query's lines pointing at
// `position` when it is not EvaluationError::kNoPosition.
std::string queryErrorText(std::string_view program, std::string_view message,
                           std::string_view query, std::size_t position);

// The diagnostic lines that point at a byte of the query: the query text (a window around the
// byte when the query is long) and a caret under the byte.
std::string queryContext(std::string_view query, std::size_t position);

}  // namespace relalg
