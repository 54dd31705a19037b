#include "memory/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "row/row.h"

using namespace relalg;

namespace {

// Row i of the test: short rows, and now and then one larger than the chunk being filled
// (3 MiB) or than any chunk (33 MiB).
std::string rowOf(int i) {
  if (i == 1000) return std::string(3 << 20, 'a');
  if (i == 150000) return std::string(33 << 20, 'b');
  return std::to_string(i) + ",value" + std::to_string(i % 97) + std::string(i % 90, 'x');
}

// Rows keep their texts where they were stored while the arena moves on through chunks of
// every size; each ends with its own line end.
TEST(TextArenaTest, StoredRowsStayIntactAcrossChunks) {
  TextArena arena;
  std::vector<Row> rows;
  for (int i = 0; i < 200000; ++i) rows.push_back(arena.storeRow(rowOf(i)));
  for (int i = 0; i < 200000; ++i) {
    std::string expected = rowOf(i);
    ASSERT_EQ(rowText(rows[i]), expected) << "row " << i;
    ASSERT_EQ(rows[i][expected.size()], '\n') << "row " << i;
  }
}

}  // namespace
