// Choosing the input and output paths from the command line.
#pragma once

#include <string>

struct RunPaths {
  std::string input;
  std::string output;
  bool defaulted;  // the argument count was not two, so the default names are used
};

inline constexpr const char* kUsage = "usage: relalg INPUT OUTPUT";

// Exactly two arguments name the input and the output file; any other count means
// "input1n.txt" and "output.txt" in the working directory.
RunPaths choosePaths(int argc, const char* const* argv);
