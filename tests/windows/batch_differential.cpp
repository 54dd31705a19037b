// The whole-run part of the differential test as one plain program, for systems where the test
// suite does not run (a Windows build under Wine): many generated inputs in one process, so
// that the process start is paid once.
//
//   batch_differential FIRST_SEED COUNT FOLDER [PROGRAM]
//
// For every seed from FIRST_SEED on, the generated input (model/input_generator.h) is written to
// FOLDER/in.txt and run in-process through the engine twice, with the default thresholds and
// with every fast path on (every other input with warnings and the trace on), standard output
// going to a file; standard output, the output file and the exit status must equal the plain
// model's byte for byte. With PROGRAM, every twentieth input also runs through that program as a
// process of its own (`PROGRAM in.txt out.txt > stdout.txt`, through the command processor, in
// FOLDER/process so that no file of the in-process runs is shared with it), which checks the
// program's entry: the arguments and standard output in binary mode. A process run that differs
// is started once more; both outcomes are printed, and the input counts as differing only when
// the second run differs too (starting a process under an emulation layer can fail on its own,
// while the engine in that process is the one the in-process runs have just checked).
//
// Prints the inputs that differ (at most a few in full) and the process runs that needed a second
// start, then one line
//   inputs N, differing D, digest H
// where H is a hash of every in-process run's exit status, standard output and output file, in
// order: two builds that print the same digest wrote the same bytes. Exits with 1 when an input
// differs, with 2 when a file of the check cannot be written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/tuning.h"
#include "diagnostics/run_checks.h"
#include "model/input_generator.h"
#include "model/model.h"
#include "platform/platform.h"
#include "read_file.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr int kFailuresShown = 3;
constexpr std::uint64_t kProcessEvery = 20;

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) {
    std::cerr << "cannot write " << path.string() << "\n";
    std::exit(2);
  }
}

// 64-bit FNV-1a over everything added.
class Digest {
 public:
  void add(const std::string& bytes) {
    addNumber(bytes.size());
    for (char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ull;
    }
  }
  void addNumber(std::uint64_t number) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (number >> (8 * i)) & 0xff;
      hash_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

struct Outcome {
  int status = 0;
  std::string standardOutput;
  std::string outputFile;
  std::string standardError;  // only for runs as a process
};

Outcome runInProcess(const fs::path& folder, const RunSettings& settings) {
  fs::path console = folder / "stdout.txt";
  platform::File file = platform::kNoFile;
  if (int error = platform::openForWriting(console.string(), platform::WriteMode::kEmpty, file);
      error != 0) {
    std::cerr << "cannot open " << console.string() << ": " << platform::errorText(error) << "\n";
    std::exit(2);
  }
  Outcome outcome;
  std::ostringstream diagnostics;
  outcome.status = runRelalg({(folder / "in.txt").string(), (folder / "out.txt").string(), false},
                             file, diagnostics, settings);
  platform::closeFile(file);
  outcome.standardOutput = readFile(console);
  outcome.outputFile = readFile(folder / "out.txt");
  return outcome;
}

Outcome runAsProcess(const fs::path& folder, const fs::path& program, const std::string& input,
                     const std::string& oldOutput) {
  writeFile(folder / "in.txt", input);
  writeFile(folder / "out.txt", oldOutput);
  // The command processor takes "/" for the start of an option: every path in the preferred form.
  fs::path in = (folder / "in.txt").make_preferred(), out = (folder / "out.txt").make_preferred();
  fs::path console = (folder / "stdout.txt").make_preferred();
  fs::path errors = (folder / "stderr.txt").make_preferred();
  std::string command = "\"\"" + fs::path(program).make_preferred().string() + "\" \"" +
                        in.string() + "\" \"" + out.string() + "\" > \"" + console.string() +
                        "\" 2> \"" + errors.string() + "\"\"";
  Outcome outcome;
  outcome.status = std::system(command.c_str());
  outcome.standardOutput = readFile(console);
  outcome.outputFile = readFile(out);
  outcome.standardError = readFile(errors);
  return outcome;
}

std::string differences(const ModelRun& model, const Outcome& run) {
  std::string text;
  if (model.status != run.status)
    text += "  exit status " + std::to_string(run.status) + ", expected " +
            std::to_string(model.status) + "\n";
  if (model.standardOutput != run.standardOutput)
    text += "  standard output differs (" + std::to_string(run.standardOutput.size()) +
            " bytes, expected " + std::to_string(model.standardOutput.size()) + ")\n";
  if (model.outputFile != run.outputFile)
    text += "  output file differs (" + std::to_string(run.outputFile.size()) +
            " bytes, expected " + std::to_string(model.outputFile.size()) + ")\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: batch_differential FIRST_SEED COUNT FOLDER [PROGRAM]\n";
    return 2;
  }
  platform::prepareProcess();
  const std::uint64_t firstSeed = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  const fs::path folder = argv[3];
  const std::string program = argc == 5 ? argv[4] : "";
  const fs::path processFolder = folder / "process";
  fs::create_directories(processFolder);

  const RunSettings quiet;
  const RunSettings telling{true, TraceMode::kTables};
  Digest digest;
  std::uint64_t differing = 0;
  int shown = 0;
  for (std::uint64_t seed = firstSeed; seed < firstSeed + count; ++seed) {
    GeneratedInput input = generateInput(seed);
    ModelRun model = runModel(input.file);
    if (!model.modelled) {
      std::cerr << "seed " << seed << ": the generator made a product too large to model\n";
      return 2;
    }
    writeFile(folder / "in.txt", input.file);
    std::string report;
    for (bool everyFastPath : {false, true}) {
      setTuning(everyFastPath ? Tuning::everyFastPath() : Tuning{});
      writeFile(folder / "out.txt", std::string(seed % 7 * 40, 'o') + "\n");
      Outcome run = runInProcess(folder, seed % 2 == 0 ? telling : quiet);
      digest.addNumber(static_cast<std::uint64_t>(run.status));
      digest.add(run.standardOutput);
      digest.add(run.outputFile);
      if (std::string d = differences(model, run); !d.empty())
        report +=
            std::string(everyFastPath ? " every fast path" : " default thresholds") + ":\n" + d;
    }
    setTuning(Tuning{});
    if (!program.empty() && seed % kProcessEvery == 0) {
      const std::string oldOutput = std::string(seed % 7 * 40, 'o') + "\n";
      Outcome run = runAsProcess(processFolder, program, input.file, oldOutput);
      if (std::string first = differences(model, run); !first.empty()) {
        first += "  standard error: " + run.standardError + "\n";
        Outcome again = runAsProcess(processFolder, program, input.file, oldOutput);
        if (std::string second = differences(model, again); !second.empty())
          report += " as a process, twice:\n" + first + second +
                    "  standard error: " + again.standardError + "\n";
        else
          std::cout << "seed " << seed << ": the run as a process differed, then matched when "
                    << "started again; the first run:\n"
                    << first;
      }
    }
    if (report.empty()) continue;
    ++differing;
    if (++shown <= kFailuresShown)
      std::cout << "seed " << seed << " differs from the model;" << report << "input file:\n"
                << input.file << "\nexpected standard output:\n"
                << model.standardOutput << "\n";
    else
      std::cout << "seed " << seed << " differs from the model\n";
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.value()));
  std::cout << "inputs " << count << ", differing " << differing << ", digest " << hex << "\n";
  return differing == 0 ? 0 : 1;
}
