// The walk of two sets in row order at once, written once for every pair of cursors (see
// row_cursor.h) and shared by the set operations (set_operations.h): a merge of both sides, and
// a filter of side A by whether side B holds each of its rows.
//
// Both sides must be strictly ascending. Nothing here allocates or owns memory: the caller gives
// the room that the walk writes into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "row/row.h"
#include "row/row_list.h"
#include "storage/row_cursor.h"

namespace relalg {

// Which rows of A a filter keeps.
enum class Membership { kNotInB, kInB };

// Moves B past the rows that sort before `entry` and tells whether the next one is equal to it.
template <RowCursor Cursor>
bool advanceTo(Cursor& b, const RowEntry& entry) {
  int order = 1;
  while (b.more() && (order = compareEntries(b.entry(), entry)) < 0) b.next();
  return b.more() && order == 0;
}

// Writes the rows of a and b to `out` in row order, a row in both once; returns the end of what
// it wrote.
template <RowCursor CursorA, RowCursor CursorB>
RowEntry* mergeInto(CursorA a, CursorB b, RowEntry* out) {
  while (a.more() && b.more()) {
    a.fetchAhead();
    b.fetchAhead();
    int order = compareEntries(a.entry(), b.entry());
    if (order <= 0) {
      *out++ = a.entry();
      a.next();
      if (order == 0) b.next();
    } else {
      *out++ = b.entry();
      b.next();
    }
  }
  for (; a.more(); a.next()) *out++ = a.entry();
  for (; b.more(); b.next()) *out++ = b.entry();
  return out;
}

// Sets the bit in `kept` of every entry of A that forEachEntry(visit) visits (visit(i, entry), i
// being the entry's index) and that `keep` keeps, and returns how many. Every row of B before
// where `b` starts must sort before every entry visited.
template <typename ForEachEntry, RowCursor Cursor>
std::size_t keepEntries(ForEachEntry&& forEachEntry, Cursor b, Membership keep, RowBits& kept) {
  std::size_t count = 0;
  bool keepHeld = keep == Membership::kInB;
  forEachEntry([&](std::size_t i, const RowEntry& entry) {
    b.fetchAhead();
    if (advanceTo(b, entry) != keepHeld) return;
    setBit(kept.data(), i);
    ++count;
  });
  return count;
}

// Copies the line of every row of `a` that `keep` keeps, in order, to `out`, sets `count` to
// their number and returns the end of what it wrote. `out` lies apart from a's lines. Every row
// of B before where `b` starts must sort before every row of `a`.
template <RowCursor Cursor>
char* copyKeptLines(LineCursor a, Cursor b, Membership keep, char* out, std::size_t& count) {
  // Counted here, not in `count`: another thread's count may share its cache line.
  std::size_t kept = 0;
  bool keepHeld = keep == Membership::kInB;
  for (; a.more(); a.next()) {
    const RowEntry& entry = a.entry();
    b.fetchAhead();
    if (advanceTo(b, entry) != keepHeld) continue;
    std::memcpy(out, entry.row, a.lineSize());
    out += a.lineSize();
    ++kept;
  }
  count = kept;
  return out;
}

}  // namespace relalg
