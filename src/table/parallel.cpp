/*
 * Work is split into shares that run at once, the caller taking share 0 and any share whose thread
 * would not start. Failures are held per share until every thread has ended.
 */
#include "table/parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many items a second thread does not pay for its start.
constexpr std::size_t kItemsPerWorker = 1 << 16;
constexpr std::size_t kMostWorkers = 4;

}  // namespace

std::size_t workerCount(std::size_t items) {
  std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  // Division rounds down, so 200000 items give 3 workers if the machine has that many cores.
  return std::clamp<std::size_t>(items / kItemsPerWorker, 1, std::min(cores, kMostWorkers));
}

void runShares(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  auto runShare = [&](std::size_t share) {
    // An exception leaving a thread's function would end the program; each share stores its own in
    // its own slot, so no lock is needed.
    try {
      work(share);
    } catch (...) {
      failures[share] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;
  // Reserved up front, so neither vector allocates, and possibly throws, while started threads are
  // still unjoined.
  threads.reserve(count);
  leftOver.reserve(count);
  for (std::size_t share = 1; share < count; ++share) {
    try {
      threads.emplace_back(runShare, share);
    } catch (const std::system_error&) {
      leftOver.push_back(share);
    }
  }
  runShare(0);
  for (std::size_t share : leftOver) runShare(share);
  for (std::thread& thread : threads) thread.join();
  for (std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
