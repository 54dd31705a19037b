/*
 * Cuts a set of rows down while two queries still disagree on it. One function removes chunks from
 * a database known to separate the queries, which is quick but depends on the order of the rows.
 * The other tries subsets of a pool by growing size, so its find has the fewest rows, but it gives
 * up at a budget.
 */
#include "check/shrink.h"

#include <algorithm>
#include <vector>

#include "check/subsets.h"

namespace relalg {

Database removeRows(QueryRunner& runner, const ParsedQuery& first, const ParsedQuery& second,
                    const Schema& schema, const Database& separating) {
  std::vector<PlacedRow> rows = separating.placedRows();
  auto separates = [&](const std::vector<PlacedRow>& part) {
    return runner.separates(first, second, Database::fromRows(schema, part));
  };
  std::size_t chunks = 2;
  while (!rows.empty()) {
    chunks = std::min(chunks, rows.size());
    // Rounded up so that the chunks cover all rows: 5 rows in 2 chunks are split into 3 and 2.
    const std::size_t chunkSize = (rows.size() + chunks - 1) / chunks;
    bool removed = false;
    for (std::size_t start = 0; start < rows.size() && !removed; start += chunkSize) {
      const std::size_t end = std::min(rows.size(), start + chunkSize);
      std::vector<PlacedRow> chunk(rows.begin() + static_cast<std::ptrdiff_t>(start),
                                   rows.begin() + static_cast<std::ptrdiff_t>(end));
      // A chunk that separates by itself drops the most rows at once, so it is tried before its
      // complement. It must be smaller than the current set, or the loop would make no progress.
      if (chunks > 1 && chunk.size() < rows.size() && separates(chunk)) {
        rows = std::move(chunk);
        chunks = 2;
        removed = true;
        break;
      }
      std::vector<PlacedRow> rest(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(start));
      rest.insert(rest.end(), rows.begin() + static_cast<std::ptrdiff_t>(end), rows.end());
      if (separates(rest)) {
        rows = std::move(rest);
        // One chunk is gone, so the count falls by one to keep the chunk size about the same.
        chunks = std::max<std::size_t>(chunks - 1, 2);
        removed = true;
      }
    }
    if (removed) continue;
    if (chunks >= rows.size()) break;  // every single row was tried: 1-minimal
    chunks = std::min(chunks * 2, rows.size());
  }
  return Database::fromRows(schema, rows);
}

std::optional<Database> smallestPart(QueryRunner& runner, const ParsedQuery& first,
                                     const ParsedQuery& second, const Schema& schema,
                                     const Database& pool, std::size_t below, std::size_t budget) {
  const std::vector<PlacedRow> rows = pool.placedRows();
  std::optional<Database> found;
  // Size 0 comes first, since two queries can differ on empty tables.
  for (std::size_t size = 0; size < below && size <= rows.size(); ++size) {
    if (subsetCount(rows.size(), size, budget + 1) > budget) break;
    forEachSubset(rows.size(), size, [&](const std::vector<std::size_t>& indexes) {
      std::vector<PlacedRow> part;
      for (std::size_t i : indexes) part.push_back(rows[i]);
      Database database = Database::fromRows(schema, part);
      if (!runner.separates(first, second, database)) return false;
      found = std::move(database);
      return true;
    });
    if (found) break;
  }
  return found;
}

}  // namespace relalg
