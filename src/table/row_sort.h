// Sorting large row lists into row order.
#pragma once

#include "table/row_set.h"

// Sorts the rows into row order and removes repeated rows.
void sortUniqueRows(RowVector& rows);
