// The entry of relalg-check:
//   relalg-check [--format text|json|csv] [--counterexample FILE] [--from-tables] [--no-hints]
//                ANSWER QUERY...
#include <iostream>

#include "base/exit_status.h"
#include "check/check_command_line.h"
#include "check/check_run.h"
#include "diagnostics/messages.h"
#include "platform/platform.h"

using namespace relalg;

// Turns the command line into one run and an exit status. Help and version are answered before a
// parse error is looked at, and all three return without a run. Otherwise the run writes to the
// two streams handed to it, and its status is returned unless standard output failed.
int main(int argc, char** argv) {
  platform::prepareProcess();
  const platform::ArgumentList arguments(argc, argv);
  ParsedCheckCommandLine parsed = parseCheckCommandLine(arguments.count(), arguments.values());
  if (parsed.help) {
    std::cout << checkHelpText();
    return std::cout.flush() ? kExitSuccess : kExitFileError;
  }
  if (parsed.version) {
    std::cout << checkVersionText();
    return std::cout.flush() ? kExitSuccess : kExitFileError;
  }
  if (!parsed.error.empty()) {
    std::cerr << diagnosticLine("relalg-check", "error", parsed.error) << kCheckUsage << '\n';
    return kExitFileError;
  }
  int status = runRelalgCheck(parsed.options, std::cout, std::cerr);
  // Flushing first makes a late write failure show in the stream's state, so lost output overrides
  // the run's own status.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << diagnosticLine("relalg-check", "error", "cannot write standard output");
    return kExitFileError;
  }
  return status;
}
