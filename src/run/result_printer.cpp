#include "run/result_printer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "base/tuning.h"
#include "memory/large_allocator.h"
#include "platform/atomic_wait.h"
#include "storage/row_output.h"

namespace relalg {

namespace {

// Each row text is followed by its '\n'.
template <typename Out>
void appendRows(const RowEntry* list, std::size_t begin, std::size_t end, std::size_t size,
                Out& out) {
  for (std::size_t i = begin; i < end; ++i) {
    prefetchAhead(list, size, i);
    out.append(std::string_view(list[i].row, rowLength(list[i].row) + 1));
  }
}

// The helper's two buffers share one block of this size, one huge page (see large_allocator.h):
// each holds a chunk of rows of up to 63 bytes before it has to grow.
constexpr std::size_t kChunkRoomBytes = std::size_t{2} << 20;

// A helper's buffer: room it is given, filled again for every chunk, and a string on the heap
// for a chunk that outgrows the room.
class ChunkText {
 public:
  ChunkText(char* room, std::size_t capacity) : room_(room), capacity_(capacity) {}

  void clear() {
    size_ = 0;
    spilled_ = false;
    spill_.clear();
  }
  void append(std::string_view text) {
    if (!spilled_) {
      if (text.size() <= capacity_ - size_) {
        std::memcpy(room_ + size_, text.data(), text.size());
        size_ += text.size();
        return;
      }
      spill_.assign(room_, size_);
      spilled_ = true;
    }
    spill_.append(text);
  }
  std::string_view text() const {
    return spilled_ ? std::string_view(spill_) : std::string_view(room_, size_);
  }

 private:
  char* room_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string spill_;
};

// Writing a large list waits on memory nearly all the time, for the texts lie all over it: a
// helper thread formats every second chunk of rows into a buffer of its own while this thread
// formats the others straight into `out`, and appends the helper's chunks in turn. Two buffers
// let the helper run one chunk ahead.
void appendRowsOnTwoThreads(const RowEntry* list, std::size_t size, OutputBuffer& out) {
  const std::size_t kChunkRows = tuning().printerChunkRows;
  std::size_t chunks = (size + kChunkRows - 1) / kChunkRows;
  auto chunkEnd = [&](std::size_t chunk) { return std::min(size, (chunk + 1) * kChunkRows); };
  LargeBuffer room;
  try {
    room.reset(static_cast<char*>(allocateLarge(kChunkRoomBytes)));
  } catch (const std::bad_alloc&) {
    appendRows(list, 0, size, size, out);
    return;
  }
  ChunkText buffers[2] = {ChunkText(room.get(), kChunkRoomBytes / 2),
                          ChunkText(room.get() + kChunkRoomBytes / 2, kChunkRoomBytes / 2)};
  bool formatted[2] = {false, false};
  std::atomic<std::size_t> done{0};   // chunks the helper has finished
  std::atomic<std::size_t> taken{0};  // of those, the chunks this thread has appended
  auto helperWork = [&] {
    for (std::size_t j = 0; 2 * j + 1 < chunks; ++j) {
      std::size_t freed;
      while (j - (freed = taken.load(std::memory_order_acquire)) >= 2)
        platform::waitWhileEqual(taken, freed);
      ChunkText& buffer = buffers[j % 2];
      try {
        buffer.clear();
        appendRows(list, (2 * j + 1) * kChunkRows, chunkEnd(2 * j + 1), size, buffer);
        formatted[j % 2] = true;
      } catch (const std::exception&) {
        formatted[j % 2] = false;  // this thread formats the chunk itself
      }
      done.store(j + 1, std::memory_order_release);
      platform::notifyChanged(done);
    }
  };
  std::thread helper;
  try {
    helper = std::thread(helperWork);
  } catch (const std::exception&) {
    appendRows(list, 0, size, size, out);
    return;
  }
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    if (chunk % 2 == 0) {
      appendRows(list, chunk * kChunkRows, chunkEnd(chunk), size, out);
      continue;
    }
    std::size_t j = chunk / 2;
    std::size_t finished;
    while ((finished = done.load(std::memory_order_acquire)) <= j)
      platform::waitWhileEqual(done, finished);
    if (formatted[j % 2])
      out.append(buffers[j % 2].text());
    else
      appendRows(list, chunk * kChunkRows, chunkEnd(chunk), size, out);
    taken.store(j + 1, std::memory_order_release);
    platform::notifyChanged(taken);
  }
  helper.join();
}

void writeTable(Table& table, OutputBuffer& out) {
  out.append(headerLine(table));
  out.append('\n');
  readForOutput(
      table.rows,
      [&out](const RowEntry* list, std::size_t size) {
        if (twoThreadsFor(size, tuning().printerTwoThreadRows)) {
          appendRowsOnTwoThreads(list, size, out);
        } else {
          appendRows(list, 0, size, size, out);
        }
      },
      [&out](const char* begin, const char* end) {
        out.append(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      },
      [&out](std::string_view text) {
        out.append({text.data(), text.size() + 1});
      });
}

}  // namespace

bool printTable(TableCatalog& catalog, std::string_view name, OutputBuffer& out) {
  Table* table = catalog.findLatestTable(name);
  if (table == nullptr) return false;
  writeTable(*table, out);
  return true;
}

bool printTableFileForm(TableCatalog& catalog, std::string_view name, OutputBuffer& out) {
  Table* table = catalog.findTable(name);
  if (table == nullptr) return false;
  writeTable(*table, out);
  return true;
}

}  // namespace relalg
