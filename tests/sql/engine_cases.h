// The cases every outside engine runs: the focused cases, the bundled examples, a few hundred
// random inputs, and some of each again with the rows in data files (--data).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "sql/engine_batch.h"
#include "sql/export_cases.h"
#include "sql/random_input.h"

namespace relalg {

inline constexpr int kRandomCasesPerEngine = 300;
inline constexpr int kRandomCasesWithDataFiles = 40;

inline void addEngineCases(EngineBatch& batch, std::uint64_t seed) {
  namespace fs = std::filesystem;
  for (const ExportCase& c : kExportCases) {
    batch.add(c.name, c.input, false);
    batch.add(std::string(c.name) + " (--data)", c.input, true);
  }
  std::vector<fs::path> examples;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(RELALG_SOURCE_DIR) / "examples"))
    examples.push_back(entry.path());
  std::sort(examples.begin(), examples.end());
  for (const fs::path& path : examples) {
    batch.add(path.filename().string(), readFile(path), false);
    batch.add(path.filename().string() + " (--data)", readFile(path), true);
  }
  // Values stay UTF-8, which both engines keep.
  RandomInput inputs(seed, false);
  for (int i = 0; i < kRandomCasesPerEngine + kRandomCasesWithDataFiles; ++i)
    batch.add("random case " + std::to_string(i), inputs.next(), i >= kRandomCasesPerEngine);
}

}  // namespace relalg
