/*
 * Holds the tuning values in force, replaces them as a whole, and decides from a row count whether
 * work gets a second thread.
 */
#include "base/tuning.h"

#include <limits>
#include <thread>

namespace relalg {

// Constant-initialised: in force before any code runs.
Tuning tuning_internal::inForce;

// Starts from the defaults, so a field not set here keeps its default value.
Tuning Tuning::everyFastPath() {
  Tuning values;
  values.parallelSortRows = 2;
  values.sortComparisonRange = 2;
  values.sortComparisonRun = 2;
  values.sortDeepestOffset = 16;
  values.sortScratchEntries = 4;
  values.twoThreadRows = 2;
  values.firstByteSortBytes = 1;
  values.firstByteLargestShare = 1;
  values.releasableListBytes = 1;
  values.keptResultShare = 1;
  values.largestKeptResult = std::numeric_limits<std::size_t>::max();
  values.outputBufferBytes = 64;
  values.printerChunkRows = 2;
  values.printerTwoThreadRows = 2;
  values.largestReadFile = 0;
  values.smallestFileCopy = 1;
  values.firstArenaChunk = 64;
  values.secondArenaChunk = 128;
  values.assumeSecondCore = true;
  return values;
}

void setTuning(const Tuning& values) {
  tuning_internal::inForce = values;
}

bool twoThreadsFor(std::size_t rows, std::size_t threshold) {
  // A count equal to the threshold goes on to the core check.
  if (rows < threshold) return false;
  // hardware_concurrency may return 0 when the number is unknown; that counts as no second core.
  return tuning().assumeSecondCore || std::thread::hardware_concurrency() >= 2;
}

}  // namespace relalg
