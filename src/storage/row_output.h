// Reading a set's rows in row order to write them out, in the form that reads fastest: a large
// input table is sorted by first byte and written from its sorted lines, read in order, instead
// of from a list whose texts lie all over memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "storage/row_forms.h"

namespace relalg {

// Calls exactly one of: list(entries, size) once when the set holds its rows as a plain list;
// lines(begin, end) for each block when it holds them as lines in row order; row(text) for each
// row otherwise. Each row once, in row order.
template <typename List, typename Lines, typename Row>
void readForOutput(RowSet& set, List&& list, Lines&& lines, Row&& row) {
  RowSetForms forms(set);
  forms.sortLinesByFirstByte();
  forms.makeOrdered();
  ListedRows listed = forms.listed();
  if (listed.bits == nullptr && listed.merge == nullptr && listed.lines == nullptr) {
    list(listed.list, listed.size);
    return;
  }
  if (listed.lines != nullptr && listed.bits == nullptr) {
    for (const auto& [begin, end] : *listed.lines) lines(begin, end);
    return;
  }
  forms.forEachOrderedRow(row);
}

// About how many bytes the texts of the set's distinct rows take, a '\n' after each, judged from
// a few hundred rows. Sorts the set by first byte where it can, as readForOutput does.
inline std::size_t estimatedTextBytes(RowSet& set) {
  return RowSetForms(set).estimatedTextBytes();
}

}  // namespace relalg
