// The sizes at which the engine switches its fast paths on, in one place.
//
// Every fast path has a plain twin that gives the same bytes; these thresholds only decide which
// one runs. The defaults are the measured ones. Tests set them low (Tuning::everyFastPath()) so
// that small inputs reach every path. The values are read while a run evaluates: set them before
// a run starts, never while one is in progress (no locking).
#pragma once

#include <cstddef>

namespace relalg {

struct Tuning {
  // A list of this many rows or more is sorted on two threads (split by a sampled median key).
  std::size_t parallelSortRows = 65536;
  // The radix sort of a list: ranges of up to sortComparisonRange entries are sorted by key with
  // a comparison sort instead of a radix pass; runs of equal keys of up to sortComparisonRun
  // entries are finished by comparing texts, longer ones go a level deeper; rows sharing more
  // than sortDeepestOffset bytes are left to a comparison sort. A radix pass distributes a range
  // through scratch space of at least sortScratchEntries entries when it fits, else in place.
  std::size_t sortComparisonRange = 48;
  std::size_t sortComparisonRun = 32;
  std::size_t sortDeepestOffset = 1024;
  std::size_t sortScratchEntries = 65536;
  // `minus` walks and `union` merges of this many rows or more run on two threads.
  std::size_t twoThreadRows = std::size_t{1} << 17;
  // Blocks of lines of this many bytes or more are sorted by first byte instead of as one list.
  std::size_t firstByteSortBytes = std::size_t{4} << 20;
  // ... where no first byte starts more than 1/firstByteLargestShare of the rows.
  std::size_t firstByteLargestShare = 8;
  // An input table whose list holds this many bytes or more gives it back once the rest of the
  // query no longer names the table.
  std::size_t releasableListBytes = std::size_t{1} << 20;
  // The result is formatted once, for standard output and the file, when its text fits in
  // min(input bytes / keptResultShare, largestKeptResult) (or in the output buffer).
  std::size_t keptResultShare = 3;
  std::size_t largestKeptResult = std::size_t{64} << 20;
  // The buffer of an output file or of standard output, unless a larger one is asked for.
  std::size_t outputBufferBytes = std::size_t{1} << 20;
  // The result printer formats chunks of this many rows, and from printerTwoThreadRows rows on
  // it formats every second chunk on a helper thread.
  std::size_t printerChunkRows = 16384;
  std::size_t printerTwoThreadRows = 8 * 16384;
  // An input file larger than this is mapped instead of read.
  std::size_t largestReadFile = std::size_t{64} << 20;
  // Unchanged runs of the echo from this many bytes on are copied file to file by the system.
  std::size_t smallestFileCopy = std::size_t{1} << 16;
  // The first chunk of a text arena; later chunks grow from secondArenaChunk up.
  std::size_t firstArenaChunk = std::size_t{64} << 10;
  std::size_t secondArenaChunk = std::size_t{2} << 20;
  // Two-thread paths run only where the machine has a second core, unless this is set.
  bool assumeSecondCore = false;

  // Thresholds low enough for inputs of a few rows to take every fast path, and two threads
  // even on one core.
  static Tuning everyFastPath();
};

namespace tuning_internal {
extern Tuning inForce;
}  // namespace tuning_internal

// The thresholds in force: a plain read, cheap enough for any loop.
inline const Tuning& tuning() {
  return tuning_internal::inForce;
}

// Replaces the thresholds in force (tests, benchmarks). Not while a run is in progress.
void setTuning(const Tuning& values);

// Whether a two-thread path of `rows` rows, switched on at `threshold`, may start a thread.
bool twoThreadsFor(std::size_t rows, std::size_t threshold);

}  // namespace relalg
