// Waiting on an atomic counter for another thread to change it, and waking the waiter.
//
// The Linux and POSIX builds use std::atomic::wait and notify_one, which the Linux library
// implements with a futex. Some libraries implement them with a lost wake-up (MinGW's and other
// non-Linux libstdc++ before GCC 12.3: the waiter sleeps on after the notification), so the
// portable build waits on one mutex and condition variable of its own instead. Either way, the
// counter is stored before notify() is called, and wait() returns once it differs from `old`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace relalg::platform {

#if defined(RELALG_PLATFORM_PORTABLE)

struct AtomicWaitState {
  std::mutex mutex;
  std::condition_variable changed;
};

inline AtomicWaitState& atomicWaitState() {
  static AtomicWaitState state;
  return state;
}

inline void waitWhileEqual(const std::atomic<std::size_t>& value, std::size_t old) {
  AtomicWaitState& state = atomicWaitState();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.changed.wait(lock, [&] { return value.load(std::memory_order_acquire) != old; });
}

inline void notifyChanged(std::atomic<std::size_t>&) {
  AtomicWaitState& state = atomicWaitState();
  // Taking the mutex orders this with a waiter that has just checked the value.
  { std::lock_guard<std::mutex> lock(state.mutex); }
  state.changed.notify_all();
}

#else

inline void waitWhileEqual(const std::atomic<std::size_t>& value, std::size_t old) {
  value.wait(old, std::memory_order_acquire);
}

inline void notifyChanged(std::atomic<std::size_t>& value) {
  value.notify_one();
}

#endif

}  // namespace relalg::platform
