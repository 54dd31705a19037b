#include "table/row_set.h"

#include "table/row_sort.h"

void RowSet::normalize() {
  sortUniqueRows(rows_);
  ordered_ = true;
}
