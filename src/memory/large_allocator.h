// Memory for big buffers: row lists and bitmaps, sort scratch, text chunks, output buffers and
// the input file.
//
// Blocks of 1 MiB and more are rounded up to whole 2 MiB pages, placed on 2 MiB boundaries and
// offered transparent huge pages. First touching fresh memory dominates the cost of a run over a
// large table, and it is far cheaper in huge pages than in 4 KiB ones: one page fault per 2 MiB
// instead of 512, and on a virtual machine each fault may cost a trip to the host. For the same
// reason freed large blocks are kept and later blocks are cut from them: a block may hold what
// an earlier one wrote, never zeros by promise. Small blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace relalg {

void* allocateLarge(std::size_t bytes);  // throws std::bad_alloc
void freeLarge(void* block) noexcept;

// Gives the memory of the whole pages inside [begin, end) back to the system. The bytes of
// [begin, end) are lost: afterwards they may read as zeros (fresh memory), as the file's bytes
// (a private file mapping, whose changes, such as line ends rewritten after reading, are
// undone), or unchanged. Call it only on bytes that nothing reads again, and only when every
// row, list or view that pointed into them points elsewhere now. Under AddressSanitizer every
// byte of the range is poisoned, so that a later read is reported; unpoisonBytes undoes that
// before the memory is handed back to its owner.
void discardPages(const char* begin, const char* end) noexcept;

// Makes [begin, end) readable again for AddressSanitizer, after discardPages; nothing otherwise.
void unpoisonBytes(const char* begin, std::size_t size) noexcept;

// The machine's physical memory in bytes: no single structure of a run can grow beyond it.
std::size_t physicalMemoryBytes();

struct LargeFree {
  void operator()(char* block) const noexcept { freeLarge(block); }
};
using LargeBuffer = std::unique_ptr<char[], LargeFree>;

// A std::allocator replacement that routes through allocateLarge, for vectors that can hold
// millions of entries. An element made without a value is default-initialised, as by `new T`:
// for plain types, resize(n) leaves memory to be written, not n zeros, so that a large vector can
// be filled on several threads without one thread clearing all of it first. Give a value
// (v(n, 0), resize(n, 0)) where zeros are meant.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { freeLarge(p); }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace relalg
