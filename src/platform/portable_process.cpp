// What the portable build asks of the system where the standard library is all there is:
// standard output and standard error already write bytes unchanged, a closed pipe is ignored
// where the system has such a signal, the arguments are taken as they come, and the size of
// memory is not known.
#include <csignal>

#include "platform/platform.h"

namespace relalg::platform {

void prepareProcess() noexcept {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::size_t physicalMemoryBytes() noexcept {
  return static_cast<std::size_t>(-1);
}

}  // namespace relalg::platform
