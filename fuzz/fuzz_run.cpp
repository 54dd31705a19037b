// A whole run in-process: the fuzz input is the input file; the output file is a temporary
// file. Warnings and the trace of every call and table are on, so that their checks meet every
// input too. Any crash, sanitizer report or leak is a finding; diagnostics and exit statuses are
// not.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "driver/run.h"
#include "driver/run_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = [] {
    char path[] = "/tmp/relalg-fuzz-XXXXXX";
    return std::string(mkdtemp(path));
  }();
  static const int devNull = open("/dev/null", O_WRONLY);
  const std::string input = directory + "/in.txt";
  const std::string output = directory + "/out.txt";
  if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::ostringstream diagnostics;
  int status = runRelalg({input, output, false}, devNull, diagnostics, {true, TraceMode::kTables});
  if (status < 0 || status > 2) __builtin_trap();
  return 0;
}
