// Running two pieces of work on two threads at once.
#pragma once

#include <exception>
#include <thread>

namespace relalg {

// Runs `first` on this thread and `second` on another one, and returns when both are done. When
// no thread can be started (std::thread throws std::system_error, or std::bad_alloc for its
// state), runs them one after the other. Neither may throw.
template <typename First, typename Second>
void runSideBySide(First&& first, Second&& second) {
  std::thread helper;
  try {
    helper = std::thread(second);
  } catch (const std::exception&) {
    first();
    second();
    return;
  }
  first();
  helper.join();
}

}  // namespace relalg
