#include "operators/join.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "base/evaluation_error.h"
#include "operators/derived_table.h"
#include "row/row_values.h"
#include "sort/row_sort.h"

namespace relalg {

namespace {

// Group numbers index lists of rows: a table holds fewer than 2^32 rows (a list of that many
// would take 64 GB).
using Group = std::uint32_t;
constexpr Group kNoGroup = std::numeric_limits<Group>::max();

// Where the names A and B share stand: the first column of each such name in A (in A's column
// order) and in B, and which columns of B the result leaves out (every one whose name A has).
struct SharedColumns {
  std::vector<std::size_t> inA;
  std::vector<std::size_t> inB;
  std::vector<bool> leftOutOfB;
};

SharedColumns sharedColumns(const Table& a, const Table& b) {
  SharedColumns shared;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (a.columnIndex(a.columns[i]) != static_cast<int>(i)) continue;  // a repeated name
    int j = b.columnIndex(a.columns[i]);
    if (j < 0) continue;
    shared.inA.push_back(i);
    shared.inB.push_back(static_cast<std::size_t>(j));
  }
  for (const std::string& column : b.columns)
    shared.leftOutOfB.push_back(a.columnIndex(column) >= 0);
  return shared;
}

// Reads a row's values in the shared columns, in the order of the shared names: its key.
class KeyReader {
 public:
  explicit KeyReader(const std::vector<std::size_t>& positions)
      : positions_(positions),
        needed_(positions.empty() ? 0 : *std::max_element(positions.begin(), positions.end()) + 1),
        values_(needed_) {}

  // Fills key[0..width) and returns true, or returns false for a row that lacks one of them.
  bool read(Row row, std::string_view* key) { return read(rowText(row), key); }
  bool read(std::string_view row, std::string_view* key) {
    if (cutRowValues(row, needed_, values_.data()) < needed_) return false;
    for (std::size_t k = 0; k < positions_.size(); ++k) key[k] = values_[positions_[k]];
    return true;
  }

  // For a row that read() refused: the first shared column it has no value for.
  std::size_t missingColumn(Row row) {
    std::size_t found = cutRowValues(rowText(row), needed_, values_.data());
    std::size_t missing = needed_;
    for (std::size_t position : positions_)
      if (position >= found) missing = std::min(missing, position);
    return missing;
  }

 private:
  const std::vector<std::size_t>& positions_;
  std::size_t needed_;
  std::vector<std::string_view> values_;
};

std::uint64_t hashKey(const std::string_view* key, std::size_t width) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u;
  for (std::size_t k = 0; k < width; ++k) {
    std::uint64_t value = std::hash<std::string_view>{}(key[k]);
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  return hash;
}

// The distinct keys of the side that `reader` reads, each a group numbered from 0 in the order
// first met: an open addressing table over the keys' hashes, which keeps for each group the row
// it was first met in.
class KeyGroups {
 public:
  KeyGroups(KeyReader& reader, std::size_t width, std::size_t mostKeys)
      : reader_(reader), slots_(std::bit_ceil(mostKeys + mostKeys / 2 + 2), 0), scratch_(width) {
    firstRows_.reserve(mostKeys);
  }

  // Fetches the slot where a key of this hash is first looked for.
  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The group of the key; when the key is new, a new group first met in `row` when `add`, else
  // kNoGroup.
  Group find(const std::string_view* key, std::uint64_t hash, bool add, Row row) {
    // A slot holds the high half of the hash beside the group plus one (0: a free slot), so
    // that a look-up reads a group's row only when the halves agree.
    constexpr std::uint64_t kLowHalf = 0xFFFFFFFF;
    std::uint64_t tag = hash & ~kLowHalf;
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
      std::uint64_t stored = slots_[slot];
      if (stored == 0) break;
      if ((stored & ~kLowHalf) != tag) continue;
      Group group = static_cast<Group>(stored & kLowHalf) - 1;
      reader_.read(firstRows_[group], scratch_.data());
      if (std::equal(scratch_.begin(), scratch_.end(), key)) return group;
    }
    if (!add) return kNoGroup;
    Group group = static_cast<Group>(firstRows_.size());
    slots_[slot] = tag | (std::uint64_t{group} + 1);
    firstRows_.push_back(row);
    return group;
  }

  std::size_t size() const { return firstRows_.size(); }

 private:
  KeyReader& reader_;
  std::vector<std::uint64_t> slots_;
  std::vector<Row> firstRows_;
  std::vector<std::string_view> scratch_;
};

// The group of every row of `rows` (kNoGroup for a row whose key the groups lack, or that is
// short) and its length; `add` puts new keys in. Returns the first short row in row order, or
// null.
Row groupRows(const RowVector& rows, KeyReader& reader, KeyGroups& groups, std::size_t width,
              bool add, std::vector<Group>& groupOf, std::vector<std::size_t>& lengths) {
  // The keys of the next kAhead rows are read and their slots fetched before they are looked
  // up: the slots lie all over a large table, and the look-ups would wait on each in turn.
  constexpr std::size_t kAhead = 16;
  std::vector<std::string_view> keys(kAhead * std::max<std::size_t>(width, 1));
  std::uint64_t hashes[kAhead];
  bool read[kAhead];
  lengths.resize(rows.size());
  auto prepare = [&](std::size_t i) {
    prefetchAhead(rows, i);
    std::size_t at = i % kAhead;
    std::string_view text = rowText(rows[i].row);
    lengths[i] = text.size();
    read[at] = reader.read(text, &keys[at * width]);
    if (!read[at]) return;
    hashes[at] = hashKey(&keys[at * width], width);
    groups.prefetch(hashes[at]);
  };
  for (std::size_t i = 0; i < std::min(kAhead, rows.size()); ++i) prepare(i);
  Row shortRow = nullptr;
  groupOf.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t at = i % kAhead;
    if (read[at]) {
      groupOf[i] = groups.find(&keys[at * width], hashes[at], add, rows[i].row);
    } else {
      if (shortRow == nullptr) shortRow = rows[i].row;
      groupOf[i] = kNoGroup;
    }
    if (i + kAhead < rows.size()) prepare(i + kAhead);
  }
  return shortRow;
}

[[noreturn]] void throwShortRow(const Table& table, Row row, std::size_t column) {
  throw EvaluationError("join: row " + quoted(rowText(row)) + " of table " + quoted(table.name) +
                        " has no value for column " + quoted(table.columns[column]) + " (column " +
                        std::to_string(column + 1) + ")");
}

// What a row of B adds to a row of A: each of its values that stands in no left-out column,
// after a ",".
void appendTail(std::string_view row, const std::vector<bool>& leftOut, std::string& out) {
  std::size_t column = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= row.size(); ++at) {
    if (at < row.size() && row[at] != ',') continue;
    if (column >= leftOut.size() || !leftOut[column]) {
      out += ',';
      out.append(row.substr(start, at - start));
    }
    ++column;
    start = at + 1;
  }
}

bool startsWith(const RowEntry& entry, std::size_t length, std::string_view prefix) {
  return length >= prefix.size() && std::memcmp(entry.row, prefix.data(), prefix.size()) == 0;
}

// The rows of one side, listed, with the group of each row's key (kNoGroup for a key the groups
// lack) and the length of each row.
struct GroupedSide {
  const RowVector& rows;
  std::vector<Group> group;
  std::vector<std::size_t> lengths;
};

// A hash join's groups: the keys of the smaller side make the groups, and each row of the other
// side looks its key up. Every row of both sides is read, so that a short row is always found:
// the first one of A, else of B, is refused. Returns the number of groups.
std::size_t groupKeys(const Table& first, const Table& second, const SharedColumns& shared,
                      GroupedSide& a, GroupedSide& b) {
  std::size_t width = shared.inA.size();
  KeyReader aReader(shared.inA), bReader(shared.inB);
  bool buildOnA = a.rows.size() <= b.rows.size();
  Row aShort = nullptr, bShort = nullptr;
  std::size_t groupCount = 0;
  {
    KeyGroups groups(buildOnA ? aReader : bReader, width, buildOnA ? a.rows.size() : b.rows.size());
    if (buildOnA) {
      aShort = groupRows(a.rows, aReader, groups, width, true, a.group, a.lengths);
      bShort = groupRows(b.rows, bReader, groups, width, false, b.group, b.lengths);
    } else {
      bShort = groupRows(b.rows, bReader, groups, width, true, b.group, b.lengths);
      aShort = groupRows(a.rows, aReader, groups, width, false, a.group, a.lengths);
    }
    groupCount = groups.size();
  }
  if (aShort != nullptr) throwShortRow(first, aShort, aReader.missingColumn(aShort));
  if (bShort != nullptr) throwShortRow(second, bShort, bReader.missingColumn(bShort));
  return groupCount;
}

// What the rows of B in each group add to a row of A (its tail), in row order without repeats:
// group g's tails are tails[start[g], end[g]), `bytes[g]` bytes with a "\n" after each.
struct GroupTails {
  std::string text;  // every tail, one after the other
  std::vector<std::string_view> tails;
  std::vector<std::size_t> start;  // groupCount + 1 entries
  std::vector<std::size_t> end;
  std::vector<std::size_t> bytes;
};

// Collects the tails of B's rows by group, and gives B's groups and lengths back.
GroupTails collectTails(GroupedSide& b, std::size_t groupCount,
                        const std::vector<bool>& leftOutOfB) {
  GroupTails tails;
  std::vector<std::size_t>& tailStart = tails.start;
  tailStart.assign(groupCount + 1, 0);
  std::size_t tailBytesBound = 0;
  for (std::size_t j = 0; j < b.rows.size(); ++j) {
    if (b.group[j] == kNoGroup) continue;
    ++tailStart[b.group[j] + 1];
    tailBytesBound += b.lengths[j] + 1;
  }
  for (std::size_t g = 0; g < groupCount; ++g) tailStart[g + 1] += tailStart[g];
  tails.text.reserve(tailBytesBound);  // never grows past it: the views below stay valid
  tails.tails.resize(tailStart[groupCount]);
  {
    std::vector<std::size_t> next(tailStart.begin(), tailStart.end() - 1);
    for (std::size_t j = 0; j < b.rows.size(); ++j) {
      prefetchAhead(b.rows, j);
      if (b.group[j] == kNoGroup) continue;
      std::size_t begin = tails.text.size();
      appendTail(std::string_view(b.rows[j].row, b.lengths[j]), leftOutOfB, tails.text);
      tails.tails[next[b.group[j]]++] = std::string_view(tails.text).substr(begin);
    }
  }
  // B's groups and lengths are done with: give their memory back before the result is made.
  std::vector<Group>().swap(b.group);
  std::vector<std::size_t>().swap(b.lengths);
  tails.end.resize(groupCount);
  tails.bytes.assign(groupCount, 0);
  for (std::size_t g = 0; g < groupCount; ++g) {
    auto begin = tails.tails.begin() + static_cast<std::ptrdiff_t>(tailStart[g]);
    auto end = tails.tails.begin() + static_cast<std::ptrdiff_t>(tailStart[g + 1]);
    std::sort(begin, end);
    end = std::unique(begin, end);
    tails.end[g] = static_cast<std::size_t>(end - tails.tails.begin());
    for (auto tail = begin; tail != end; ++tail) tails.bytes[g] += tail->size() + 1;
  }
  return tails;
}

// How many rows the join makes, counting pairs that make the same text once each. Refuses,
// before anything is allocated, a join whose entries and joined texts (one of each per pair)
// cannot fit in memory.
std::size_t countJoinedRows(const Table& first, const Table& second, const GroupedSide& a,
                            std::size_t bRows, const GroupTails& tails) {
  double rows = 0, bytes = 0;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    Group group = a.group[i];
    if (group == kNoGroup) continue;
    double count = static_cast<double>(tails.end[group] - tails.start[group]);
    rows += count;
    bytes += count * static_cast<double>(a.lengths[i]) + static_cast<double>(tails.bytes[group]);
  }
  if (rows * sizeof(RowEntry) + bytes > static_cast<double>(physicalMemoryBytes()))
    throw EvaluationError("join of " + quoted(first.name) + " (" + std::to_string(a.rows.size()) +
                          " rows) and " + quoted(second.name) + " (" + std::to_string(bRows) +
                          " rows) would hold " + std::to_string(static_cast<std::size_t>(rows)) +
                          " rows, more than fits in memory");
  return static_cast<std::size_t>(rows);
}

// The joined rows in row order without repeats, their texts in `arena`. A's rows in order, each
// with its group's tails, give the rows in row order, except among rows of A that extend another
// row of A ("x" and "x,y"): such a cluster starts at a row and holds every following row that
// begins with it, and only its own rows need a sort.
RowVector joinRows(const GroupedSide& a, const GroupTails& tails, std::size_t rows,
                   TextArena& arena) {
  RowVector joined;
  joined.reserve(rows);
  RowVector scratch;
  const RowVector& aRows = a.rows;
  for (std::size_t start = 0; start < aRows.size();) {
    prefetchAhead(aRows, start);
    std::string_view head(aRows[start].row, a.lengths[start]);
    std::size_t end = start + 1;
    while (end < aRows.size() && startsWith(aRows[end], a.lengths[end], head)) ++end;
    std::size_t clusterStart = joined.size();
    for (std::size_t i = start; i < end; ++i) {
      Group group = a.group[i];
      if (group == kNoGroup || tails.start[group] == tails.end[group]) continue;
      std::size_t aLength = a.lengths[i];
      char* text =
          arena.allocate((tails.end[group] - tails.start[group]) * aLength + tails.bytes[group]);
      for (std::size_t t = tails.start[group]; t < tails.end[group]; ++t) {
        std::string_view tail = tails.tails[t];
        std::memcpy(text, aRows[i].row, aLength);
        std::memcpy(text + aLength, tail.data(), tail.size());
        text[aLength + tail.size()] = '\n';
        joined.push_back(RowEntry(text));
        text += aLength + tail.size() + 1;
      }
    }
    if (end - start > 1 && joined.size() - clusterStart > 1) {
      RowEntry* kept =
          sortUniqueRange(joined.data() + clusterStart, joined.data() + joined.size(), scratch);
      joined.resize(static_cast<std::size_t>(kept - joined.data()));
    }
    start = end;
  }
  return joined;
}

// The natural join of the two tables' rows, as a hash join (see groupKeys).
RowVector hashJoin(Table& first, Table& second, const SharedColumns& shared, TextArena& arena) {
  GroupedSide a{first.rows.listRows(), {}, {}};
  GroupedSide b{second.rows.listRows(), {}, {}};
  std::size_t groupCount = groupKeys(first, second, shared, a, b);
  GroupTails tails = collectTails(b, groupCount, shared.leftOutOfB);
  std::size_t rows = countJoinedRows(first, second, a, b.rows.size(), tails);
  return joinRows(a, tails, rows, arena);
}

}  // namespace

std::string join(CallContext& context, const CallArguments& arguments) {
  TableCatalog& catalog = context.catalog;
  TablePair sources = findTablePair(catalog, "join", arguments);
  std::string name = nextDerivedTableName(catalog);
  const Table& first = *sources.first;
  const Table& second = *sources.second;

  SharedColumns shared = sharedColumns(first, second);
  std::vector<std::string> columns = first.columns, types = first.types;
  for (std::size_t j = 0; j < second.columns.size(); ++j) {
    if (shared.leftOutOfB[j]) continue;
    columns.push_back(second.columns[j]);
    types.push_back(second.types[j]);
  }
  Table result = makeDerivedTable(name, std::move(columns), std::move(types));
  result.rows.assignOrdered(hashJoin(*sources.first, *sources.second, shared, catalog.arena()));
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
