// The program's entry: relalg INPUT OUTPUT, or relalg --help / --version.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <new>
#include <string>

#include "driver/command_line.h"
#include "driver/run.h"
#include "driver/run_checks.h"

namespace {

// Writes the text to standard output; false when that fails.
bool printOut(const std::string& text) {
  std::cout << text << std::flush;
  return static_cast<bool>(std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death that would
  // leave the output file without its result.
  std::signal(SIGPIPE, SIG_IGN);
  switch (chooseAction(argc, argv)) {
    case CommandAction::kHelp:
      return printOut(helpText()) ? kExitSuccess : kExitFileError;
    case CommandAction::kVersion:
      return printOut(versionText()) ? kExitSuccess : kExitFileError;
    case CommandAction::kRun:
      break;
  }
  try {
    RunSettings settings = settingsFromEnvironment(std::cerr);
    RunPaths paths = choosePaths(argc, argv);
    if (settings.warnings) {
      std::string note = defaultFilesNote(argc, paths);
      std::cerr << note;
      paths.usageShown = !note.empty();
    }
    return runRelalg(paths, STDOUT_FILENO, std::cerr, settings);
  } catch (const std::bad_alloc&) {
    std::cerr << "relalg: error: out of memory\n";
    return kExitQueryError;
  }
}
