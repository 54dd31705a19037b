#include "driver/command_line.h"

RunPaths choosePaths(int argc, const char* const* argv) {
  if (argc == 3) return {argv[1], argv[2], false};
  return {"input1n.txt", "output.txt", true};
}
