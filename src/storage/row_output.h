// Reading a set's rows in row order to write them out, in the form that reads fastest: a large
// input table is sorted by first byte and written from its sorted lines, read in order, instead
// of from a list whose texts lie all over memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "storage/row_forms.h"

namespace relalg {

// Puts the set in row order in the form that reads fastest: a large input table sorted by first
// byte where it can be, any other set not in order listed.
inline void orderForOutput(RowSet& set) {
  RowSetForms forms(set);
  forms.sortLinesByFirstByte();
  forms.makeOrdered();
}

// Puts the set in order (orderForOutput) and calls exactly one of: list(entries, size) once when
// the set holds its rows as a plain list; lines(begin, end) for each block when it holds them as
// lines in row order; row(text) for each row otherwise. Each row once, in row order.
template <typename List, typename Lines, typename Row>
void readForOutput(RowSet& set, List&& list, Lines&& lines, Row&& row) {
  orderForOutput(set);
  RowSetForms forms(set);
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

}  // namespace relalg
