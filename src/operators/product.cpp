/*
 * Pairs every row of one table with every row of another and stores the joined texts in the
 * catalog's arena. The evaluation measures both tables first, refuses a result too large for
 * memory, then writes the pairs and sorts only the stretches that can come out of order. The SQL
 * step writes the same pairing as a CROSS JOIN.
 */
#include "operators/product.h"

#include <cstring>

#include "base/evaluation_error.h"
#include "operators/derived_table.h"
#include "operators/two_tables.h"
#include "sort/row_sort.h"

namespace relalg {

namespace {

// Compares bytes, not whole values, so "a b" counts as beginning with "a". It has to: "a" sorts
// before "a b", but joined with "1" the order turns round, "a b,1" before "a,1".
bool startsWith(Row row, std::string_view prefix) {
  std::string_view text = rowText(row);
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Appends a + "," + b for every pair to `out`, storing the texts in the arena.
void joinRows(const RowEntry* a, std::size_t aCount, const RowVector& b,
              const std::vector<std::size_t>& bLengths, std::size_t bBytes, TextArena& arena,
              RowVector& out) {
  for (std::size_t i = 0; i < aCount; ++i) {
    std::size_t aLength = rowLength(a[i].row);
    // One block holds all pairs of this row of A. For "x" with B's rows "1" and "22", bBytes is 2
    // + 3 = 5 and the block is 2 * (1 + 1) + 5 = 9 bytes: "x,1" and "x,22", each with its '\n'.
    char* text = arena.allocate(b.size() * (aLength + 1) + bBytes);
    for (std::size_t j = 0; j < b.size(); ++j) {
      std::memcpy(text, a[i].row, aLength);
      text[aLength] = ',';
      std::memcpy(text + aLength + 1, b[j].row, bLengths[j] + 1);  // with its '\n'
      out.push_back(RowEntry(text));
      text += aLength + 1 + bLengths[j] + 1;
    }
  }
}

}  // namespace

std::string product(CallContext& context, const CallArguments& arguments) {
  TableCatalog& catalog = context.catalog;
  TablePair sources = findTablePair(catalog, "product", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table& first = *sources.first;
  Table& second = *sources.second;

  std::vector<std::string> columns = first.columns, types = first.types;
  columns.insert(columns.end(), second.columns.begin(), second.columns.end());
  types.insert(types.end(), second.types.begin(), second.types.end());
  Table result = makeDerivedTable(name, std::move(columns), std::move(types));

  const RowVector& a = first.rows.listRows();
  const RowVector& b = second.rows.listRows();
  std::vector<std::size_t> bLengths;
  bLengths.reserve(b.size());
  std::size_t bBytes = 0, aBytes = 0;
  for (const RowEntry& row : b) bBytes += bLengths.emplace_back(rowLength(row.row)) + 1;
  for (const RowEntry& row : a) aBytes += rowLength(row.row) + 1;

  // Refuse before allocating what cannot fit: one pointer and one joined text per pair.
  double rows = static_cast<double>(a.size()) * static_cast<double>(b.size());
  // Reckoned in double because the integer products could wrap round and slip under the limit.
  // Each row of A is written once per row of B and the other way round; the extra byte counted per
  // row pays for the "," or the '\n'.
  double bytes = rows * sizeof(RowEntry) + static_cast<double>(aBytes) * b.size() +
                 static_cast<double>(bBytes) * a.size();
  if (bytes > static_cast<double>(physicalMemoryBytes()))
    throw EvaluationError("product of " + quoted(first.name) + " (" + std::to_string(a.size()) +
                          " rows) and " + quoted(second.name) + " (" + std::to_string(b.size()) +
                          " rows) would hold " + std::to_string(a.size()) + " x " +
                          std::to_string(b.size()) + " rows, more than fits in memory");

  // The pairs come out in row order when taken A-major, except among rows of A that extend
  // another row of A ("x" and "x,y"): such a cluster starts at a row and holds every following
  // row that begins with it, and only its own pairs need a sort.
  RowVector joined;
  joined.reserve(a.size() * b.size());
  TextArena& arena = catalog.arena();
  for (std::size_t start = 0; start < a.size();) {
    std::string_view head = rowText(a[start].row);
    std::size_t end = start + 1;
    while (end < a.size() && startsWith(a[end].row, head)) ++end;
    std::size_t clusterStart = joined.size();
    joinRows(a.data() + start, end - start, b, bLengths, bBytes, arena, joined);
    if (end - start > 1) {
      // Sorting can also shrink the cluster, as "x" with "y,1" and "x,y" with "1" both give
      // "x,y,1". So joined is cut back to the cluster's start before the sorted rows go in.
      RowVector cluster(joined.begin() + clusterStart, joined.end());
      sortUniqueRows(cluster);
      joined.resize(clusterStart);
      joined.insert(joined.end(), cluster.begin(), cluster.end());
    }
    // The next row differs from the cluster's head within the head's own bytes, so its pairs sort
    // after all those already joined.
    start = end;
  }
  result.rows.assignOrdered(std::move(joined));
  catalog.addTable(std::move(result));
  return name;
}

void reviewProduct(CallReview& review, const CallArguments& arguments) {
  reviewTwoTables(review, arguments, "product");
}

SqlStepText productSql(const SqlStepInput& input) {
  const SqlRelation& left = *input.relations[0];
  const SqlRelation& right = *input.relations[1];
  const std::vector<std::string>& names = input.output.columns;
  // The output names run through the left columns first, so they are split at the left table's
  // width.
  std::vector<std::string> leftNames(names.begin(), names.begin() + left.columns.size());
  std::vector<std::string> rightNames(names.begin() + left.columns.size(), names.end());
  return {selectHead(left.distinct && right.distinct) +
              columnList(left, allColumns(left.columns.size()), leftNames, "\"t1\"") + ", " +
              columnList(right, allColumns(right.columns.size()), rightNames, "\"t2\"") +
              fromClause(left) + " AS \"t1\" CROSS JOIN " + quoteIdentifier(right.identifier) +
              " AS \"t2\"",
          {},
          true};
}

}  // namespace relalg
