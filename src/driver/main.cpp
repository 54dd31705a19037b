// The program's entry: relalg INPUT OUTPUT.
#include <csignal>
#include <iostream>
#include <new>

#include "driver/command_line.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error to report, not a silent death that would
  // leave the output file without its result.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return runRelalg(choosePaths(argc, argv), 1, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "relalg: error: out of memory\n";
    return kExitQueryError;
  }
}
