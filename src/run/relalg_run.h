// relalg's whole run over its two files, for the program and for the page, which runs exactly
// this: read the input whole, echo it into the output file, evaluate the query (through a
// session, session/session.h), print the result table on standard output and after the echo.
//
// A run that cannot read its input, or is given the same file twice, touches no file. Standard
// output gets only the result table.
#pragma once

#include <ostream>
#include <string>

#include "base/exit_status.h"
#include "diagnostics/messages.h"

namespace relalg {

struct RunSettings;

// The run's two files.
struct RunPaths {
  std::string input;
  std::string output;
  bool defaulted;           // the argument count was not two, so the default names are used
  bool usageShown = false;  // the usage line is on standard error already
};

inline constexpr const char* kUsage = "usage: relalg INPUT OUTPUT";

// Runs with the given paths, writing the result table to `stdoutFd` and diagnostics to
// `diagnostics`. Returns the exit status. Without settings there are no warnings and no trace
// (see run_checks.h).
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics);
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics,
              const RunSettings& settings);

}  // namespace relalg
