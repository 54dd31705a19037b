// The program's entry: relalg INPUT OUTPUT.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string_view>

#include "driver/command_line.h"
#include "driver/run.h"
#include "table/tuning.h"

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death that would
  // leave the output file without its result.
  std::signal(SIGPIPE, SIG_IGN);
  // RELALG_TUNING=every-fast-path switches every fast path on at the smallest sizes, so that
  // tests of the program reach them with small inputs; the results are the same bytes.
  if (const char* value = std::getenv("RELALG_TUNING"); value != nullptr && *value != '\0') {
    if (std::string_view(value) == "every-fast-path") {
      setTuning(Tuning::everyFastPath());
    } else {
      std::cerr << "relalg: warning: RELALG_TUNING=\"" << value
                << "\" is not known (known: every-fast-path); it is ignored\n";
    }
  }
  try {
    return runRelalg(choosePaths(argc, argv), 1, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "relalg: error: out of memory\n";
    return kExitQueryError;
  }
}
