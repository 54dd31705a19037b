// Writes generated whole inputs (model/input_generator.h) as files, for tests that run them
// through another build of relalg, such as the page's browser tests:
//
//   write_generated_inputs FIRST_SEED COUNT FOLDER
//
// writes FOLDER/<seed>.txt for every seed from FIRST_SEED on (FOLDER is made if missing).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "model/input_generator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: write_generated_inputs FIRST_SEED COUNT FOLDER\n";
    return 2;
  }
  std::uint64_t first = std::stoull(argv[1]);
  std::uint64_t count = std::stoull(argv[2]);
  std::filesystem::path folder = argv[3];
  std::filesystem::create_directories(folder);
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    std::ofstream out(folder / (std::to_string(seed) + ".txt"), std::ios::binary | std::ios::trunc);
    out << relalg::generateInput(seed).file;
    if (!out) {
      std::cerr << "write_generated_inputs: cannot write "
                << (folder / std::to_string(seed)).string() << ".txt\n";
      return 1;
    }
  }
  return 0;
}
