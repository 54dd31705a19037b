// Differential test against the plain model: random whole inputs over the whole language
// (model/input_generator.h) run through the engine in-process and through the plain model
// (model/model.h); standard output, the output file and the exit status must agree byte for
// byte. Each input runs twice: with the default thresholds and with thresholds low enough for
// every fast path to engage on a few rows; every other input with warnings and the trace on.
//
// The inputs are split over a few shards, one test each, so that ctest can run them side by
// side. RELALG_DIFF_CASES sets the number of inputs in all (default 10000, 2000 in a sanitizer
// build), RELALG_DIFF_SEED the seed of the first (input i has the seed RELALG_DIFF_SEED + i, so
// RELALG_DIFF_SEED=N RELALG_DIFF_CASES=1 runs input N alone).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "console_file.h"
#include "diagnostics/run_checks.h"
#include "model/input_generator.h"
#include "model/model.h"
#include "read_file.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

#ifdef RELALG_SANITIZE
constexpr std::uint64_t kDefaultCases = 2000;
#else
constexpr std::uint64_t kDefaultCases = 10000;
#endif
constexpr std::uint64_t kShards = 4;
// The rows the model's products and joins may make for one input (its time and memory).
constexpr std::size_t kModelBudget = 200000;
constexpr int kFailuresShown = 3;  // per shard
constexpr std::size_t kInputShown = 3000;

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

// A new file each time: a file emptied by truncation and written again is written to disk
// when it is closed on some file systems, and the test would wait on the disk.
void writeFile(const fs::path& path, const std::string& content) {
  std::error_code ignored;
  fs::remove(path, ignored);
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// Bytes as readable text: printable ASCII as it is, line ends shown and kept, others as \xNN.
std::string escaped(const std::string& bytes, std::size_t limit = std::string::npos) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      text += "\\n\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (bytes.size() > limit) text += "... (" + std::to_string(bytes.size()) + " bytes in all)";
  return text;
}

// Where two byte strings first differ, with a little context of each; empty when equal.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  return "first difference at byte " + std::to_string(at) + " (expected " +
         std::to_string(expected.size()) + " bytes, got " + std::to_string(actual.size()) +
         ")\n    expected: " + escaped(expected.substr(from, at - from + 60)) +
         "\n    actual:   " + escaped(actual.substr(from, at - from + 60));
}

struct EngineRun {
  std::string standardOutput;
  std::string outputFile;
  int status = 0;
  std::string diagnostics;
};

// A folder with the input file, the output file and a file that stands for standard output.
class Workspace {
 public:
  Workspace() {
    // In memory where there is such a file system: tens of thousands of small files are
    // written, and on a disk each costs about a millisecond.
    std::string pattern =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        "relalg-model-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder");
    }
    folder_ = pattern;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  void setInput(const std::string& file) { writeFile(folder_ / "in.txt", file); }

  // One run; the output file starts out holding `oldOutput`, which the run must replace.
  EngineRun run(const std::string& oldOutput, const RunSettings& settings) {
    writeFile(folder_ / "out.txt", oldOutput);
    EngineRun result;
    std::ostringstream diagnostics;
    {
      ConsoleFile console((folder_ / "stdout").string());
      result.status =
          runRelalg({(folder_ / "in.txt").string(), (folder_ / "out.txt").string(), false},
                    console.file(), diagnostics, settings);
    }
    result.diagnostics = diagnostics.str();
    result.standardOutput = readFile(folder_ / "stdout");
    result.outputFile = readFile(folder_ / "out.txt");
    return result;
  }

 private:
  fs::path folder_;
};

// What differs between the model and one engine run; empty when nothing does.
std::string differences(const ModelRun& model, const EngineRun& engine) {
  std::string text;
  if (model.status != engine.status) {
    text += "  exit status: expected " + std::to_string(model.status) + ", got " +
            std::to_string(engine.status) + "\n";
  }
  if (std::string d = firstDifference(model.standardOutput, engine.standardOutput); !d.empty()) {
    text += "  standard output: " + d + "\n";
  }
  if (std::string d = firstDifference(model.outputFile, engine.outputFile); !d.empty()) {
    text += "  output file: " + d + "\n";
  }
  return text;
}

class ModelDifferential : public testing::TestWithParam<std::uint64_t> {};

TEST_P(ModelDifferential, EngineAgreesWithModel) {
  const std::uint64_t cases = fromEnvironment("RELALG_DIFF_CASES", kDefaultCases);
  const std::uint64_t firstSeed = fromEnvironment("RELALG_DIFF_SEED", 1);
  const std::uint64_t shard = GetParam();
  const std::uint64_t begin = cases * shard / kShards;
  const std::uint64_t end = cases * (shard + 1) / kShards;

  // Every other input runs with warnings and the trace of every call and table on, which must
  // not change what a run writes either.
  const RunSettings quiet;
  const RunSettings telling{true, TraceMode::kTables};

  Workspace workspace;
  std::uint64_t ran = 0, failedQueries = 0, differing = 0, declined = 0;
  int shown = 0;
  for (std::uint64_t i = begin; i < end; ++i) {
    const std::uint64_t seed = firstSeed + i;
    GeneratedInput input = generateInput(seed);
    ModelRun model = runModel(input.file, kModelBudget);
    // The generator judges the size of products and joins from its own guesses of which table a
    // name finds; where a guess is wrong the model may decline a run too large for it.
    if (!model.modelled) {
      ++declined;
      continue;
    }
    (model.status == 0 ? ran : failedQueries) += 1;
    workspace.setInput(input.file);
    std::string report;
    const bool tell = seed % 2 == 0;
    for (bool everyFastPath : {false, true}) {
      setTuning(everyFastPath ? Tuning::everyFastPath() : Tuning{});
      // Output left by an earlier run, shorter or longer than this one's.
      EngineRun engine =
          workspace.run(std::string(seed % 7 * 40, 'o') + "\n", tell ? telling : quiet);
      if (std::string d = differences(model, engine); !d.empty()) {
        report += std::string(" with ") +
                  (everyFastPath ? "every fast path" : "the default thresholds") +
                  (tell ? ", warnings and trace on" : "") + ":\n" + d;
        if (!engine.diagnostics.empty()) report += "  diagnostics: " + engine.diagnostics;
      }
    }
    setTuning(Tuning{});
    if (report.empty()) continue;
    ++differing;
    if (++shown > kFailuresShown) {
      std::cout << "also differs: seed " << seed << ", query " << escaped(input.query, 200) << "\n";
      continue;
    }
    ADD_FAILURE() << "input with seed " << seed << " (rerun alone with RELALG_DIFF_SEED=" << seed
                  << " RELALG_DIFF_CASES=1)\nquery: " << escaped(input.query, kInputShown)
                  << "\ninput file:\n"
                  << escaped(input.file, kInputShown) << "\nexpected exit status " << model.status
                  << ", standard output:\n"
                  << escaped(model.standardOutput, kInputShown) << "\ndiffers" << report;
  }
  std::cout << "seeds " << firstSeed + begin << " to " << firstSeed + end - 1 << ": " << end - begin
            << " inputs, " << ran << " ran, " << failedQueries << " query errors, " << declined
            << " too large to model; " << differing << " differ from the model\n";
  EXPECT_LE(declined * 100, end - begin) << "the model declined more than 1% of the inputs";
  EXPECT_EQ(differing, 0u) << differing << " inputs differ from the model (at most "
                           << kFailuresShown << " shown)";
}

INSTANTIATE_TEST_SUITE_P(Shards, ModelDifferential, testing::Range<std::uint64_t>(0, kShards));

}  // namespace
