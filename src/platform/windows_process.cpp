// What the portable build asks of Windows itself: standard output and standard error are set
// to binary mode, so that a line end goes out as "\n" alone; the arguments are read from the
// UTF-16 command line and turned into UTF-8 (argv holds them in the local code page, which
// loses every character outside it); the size of memory, so that a product too large for it is
// refused as on other systems.
// <windows.h> first, since <shellapi.h> builds on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/platform.h"

namespace relalg::platform {

void prepareProcess() noexcept {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, '\0');
    if (bytes > 0)
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), bytes, nullptr, nullptr);
    argument.pop_back();  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

std::size_t physicalMemoryBytes() noexcept {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(status.ullTotalPhys);
}

}  // namespace relalg::platform
