// The program's entry: relalg INPUT OUTPUT, or relalg --help / --version.
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/quoted.h"
#include "base/tuning.h"
#include "diagnostics/run_checks.h"
#include "driver/command_line.h"
#include "platform/platform.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace {

// Writes the text to standard output; false when that fails.
bool printOut(const std::string& text) {
  std::cout << text << std::flush;
  return static_cast<bool>(std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death that would
  // leave the output file without its result; standard output takes the bytes unchanged.
  platform::prepareProcess();
  const platform::ArgumentList arguments(argc, argv);
  argc = arguments.count();
  const char* const* args = arguments.values();
  switch (chooseAction(argc, args)) {
    case CommandAction::kHelp:
      return printOut(helpText()) ? kExitSuccess : kExitFileError;
    case CommandAction::kVersion:
      return printOut(versionText()) ? kExitSuccess : kExitFileError;
    case CommandAction::kRun:
      break;
  }
  // RELALG_TUNING=every-fast-path switches every fast path on at the smallest sizes, so that
  // tests of the program reach them with small inputs; the results are the same bytes.
  if (const char* value = std::getenv("RELALG_TUNING"); value != nullptr && *value != '\0') {
    if (std::string_view(value) == "every-fast-path") {
      setTuning(Tuning::everyFastPath());
    } else {
      std::cerr << "relalg: warning: RELALG_TUNING=" << quoted(value)
                << " is not known (known: every-fast-path); it is ignored\n";
    }
  }
  try {
    RunSettings settings = settingsFromEnvironment(std::cerr);
    RunPaths paths = choosePaths(argc, args);
    if (settings.warnings) {
      std::string note = defaultFilesNote(argc, paths);
      std::cerr << note << dashNamesNote(paths);
      paths.usageShown = !note.empty();
    }
    return runRelalg(paths, platform::standardOutput(), std::cerr, settings);
  } catch (const std::bad_alloc&) {
    std::cerr << "relalg: error: out of memory\n";
    return kExitQueryError;
  }
}
