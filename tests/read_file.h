// Reading a whole file as bytes, for the tests, the fuzz run and the whole-run checks.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace relalg {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace relalg
