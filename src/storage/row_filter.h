// Keeping the rows of a set that a test passes, as `select` does, in the form that suits the
// source: a view of an ordered source that keeps its list (a bit per row of what it lists), or
// else a list of the passing rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "row/row_values.h"
#include "storage/row_forms.h"

namespace relalg {

// Sets `result` to the rows of `source` for which keep(text, values, found) is true, the row's
// first `valueCount` values cut into values[0..found) (see row_values.h). keep is called once
// per row, in row order when the source is ordered, else in no particular order. The result may
// point into the source (a view, or a list of its texts), which must then outlive it.
template <typename Keep>
void keepRowsWhere(RowSet& source, std::size_t valueCount, Keep&& keep, RowSet& result) {
  RowSetForms forms(source);
  if (source.isOrdered() && !forms.canReleaseList()) {
    // A source that may give its list back (an input table) gets a list instead, so that a view
    // does not keep the larger list alive.
    RowBits bits(bitWords(forms.listed().size), 0);
    std::size_t count = 0;
    std::vector<std::string_view> values(valueCount);
    forms.forEachListed([&](std::size_t index, const RowEntry& entry) {
      std::string_view text = rowText(entry.row);
      if (keep(text, values.data(), cutRowValues(text, valueCount, values.data()))) {
        setBit(bits.data(), index);
        ++count;
      }
    });
    RowSetForms(result).assignView(source, std::move(bits), count);
    return;
  }
  // In order when the source is ordered, else sorted only when read in order.
  bool inOrder = source.isOrdered();
  RowVector kept;
  kept.reserve(source.sizeBound());
  source.forEachRowWithValues(
      valueCount, [&](std::string_view text, const std::string_view* values, std::size_t found) {
        if (keep(text, values, found)) kept.emplace_back(text.data());
      });
  if (inOrder) {
    result.assignOrdered(std::move(kept));
  } else {
    result.assignUnordered(std::move(kept));
  }
  // The kept entries point into the source's texts.
  RowSetForms(result).pointInto(source);
}

}  // namespace relalg
