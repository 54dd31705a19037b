// A whole run in-process: the fuzz input is the input file; the output file is a temporary
// file. Warnings and the trace of every call and table are on, so that their checks meet every
// input too. Any crash, sanitizer report or leak is a finding, and so is a run whose standard
// output, output file or exit status differs from the plain model's (tests/model), unless the
// model gives up on a product too large for it or a file could not be written. Every other
// input runs with thresholds low enough for every fast path to engage.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "base/tuning.h"
#include "diagnostics/run_checks.h"
#include "model/model.h"
#include "read_file.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace {

// Products of up to this many rows in all are compared; the model gives up on larger ones.
constexpr std::size_t kProductRowBudget = 200000;

void report(const char* what, const std::string& expected, const std::string& actual) {
  std::fprintf(stderr, "fuzz_run: the engine and the plain model differ in %s\n", what);
  std::fprintf(stderr, "model:\n%s\nengine:\n%s\n", expected.c_str(), actual.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory where possible: a file on a disk costs far more to write than a run takes.
  static const std::string directory = [] {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += "/relalg-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  static const std::string console = directory + "/stdout";
  static const int consoleFd = open(console.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  static bool everyFastPath = false;
  const std::string input = directory + "/in.txt";
  const std::string output = directory + "/out.txt";
  std::remove(input.c_str());
  if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  if (ftruncate(consoleFd, 0) != 0 || lseek(consoleFd, 0, SEEK_SET) != 0) __builtin_trap();

  everyFastPath = !everyFastPath;
  setTuning(everyFastPath ? Tuning::everyFastPath() : Tuning{});
  std::ostringstream diagnostics;
  int status =
      runRelalg({input, output, false}, consoleFd, diagnostics, {true, TraceMode::kTables});
  setTuning(Tuning{});
  if (status < 0 || status > 2) __builtin_trap();

  ModelRun model =
      runModel(std::string_view(reinterpret_cast<const char*>(data), size), kProductRowBudget);
  if (!model.modelled || status == kExitFileError) return 0;
  if (status != model.status) {
    report("the exit status", std::to_string(model.status),
           std::to_string(status) + "\n" + diagnostics.str());
    __builtin_trap();
  }
  if (std::string actual = readFile(console); actual != model.standardOutput) {
    report("standard output", model.standardOutput, actual);
    __builtin_trap();
  }
  if (std::string actual = readFile(output); actual != model.outputFile) {
    report("the output file", model.outputFile, actual);
    __builtin_trap();
  }
  return 0;
}
