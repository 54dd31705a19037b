// One run of the program: choose the files, echo the input, evaluate the query, write the result.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "base/exit_status.h"
#include "diagnostics/messages.h"
#include "driver/command_line.h"

namespace relalg {

struct RunSettings;

// Runs with the given paths, writing the result table to `stdoutFd` and diagnostics to
// `diagnostics`. Returns the exit status. Without settings there are no warnings and no trace
// (see run_checks.h).
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics);
int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics,
              const RunSettings& settings);

}  // namespace relalg
