// The process's streams and arguments where the standard library is all there is: standard
// output and standard error already write bytes unchanged, and the arguments are taken as they
// come.
#include "platform/platform.h"

namespace relalg::platform {

void prepareProcess() noexcept {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace relalg::platform
