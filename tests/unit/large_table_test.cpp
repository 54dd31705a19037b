// Operators on large tables, whose results may be views of a sorted list, and the release of input
// tables' sorted lists: results must equal a plain reference computation, errors must name the
// first failing row in row order wherever it falls, and a released list must come back the same.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/evaluation_error.h"
#include "base/tuning.h"
#include "catalog/table_catalog.h"
#include "query/operator_dispatch.h"
#include "storage/row_forms.h"

using namespace relalg;

namespace {

// Every row of the set once, in row order, read with the set's cursor.
template <typename Visit>
void forEachInOrder(RowSet& rows, Visit&& visit) {
  rows.makeOrdered();
  for (SetCursor row = rows.cursor(); row.more(); row.next()) visit(rowText(row.entry().row));
}

// Enough rows for the radix sort's large-range paths.
constexpr int kRows = 300000;

// Row i of the big tables: "k<number>,<i%7>,<number%13>", so rows repeat and columns vary.
std::string bigRow(long i, long salt) {
  long key = (i * 7919 + salt) % 50021;
  std::string row = "k";
  row += std::to_string(key);
  row += ',';
  row += std::to_string(i % 7);
  row += ',';
  row += std::to_string((i + salt) % 13);
  return row;
}

class LargeTableTest : public testing::Test {
 protected:
  // Adds a table whose rows are one block of lines, as the input reader hands them over.
  Table& addLines(const std::string& schema, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + '\n';
    std::shared_ptr<char> buffer(new char[text.size() + 1], std::default_delete<char[]>());
    std::copy(text.begin(), text.end(), buffer.get());
    Table& table = catalog.addTable(Table::fromSchemaLine(schema));
    table.rows.insertLines(buffer.get(), buffer.get() + text.size());
    catalog.keepBuffer(buffer);
    return table;
  }

  // Adds tables whose lines follow each other in one buffer, as in an input file.
  void addTablesInOneBuffer(
      const std::vector<std::pair<std::string, std::vector<std::string>>>& tables) {
    std::string text;
    std::vector<std::size_t> ends;
    for (const auto& table : tables) {
      for (const std::string& row : table.second) text += row + '\n';
      ends.push_back(text.size());
    }
    std::shared_ptr<char> buffer(new char[text.size() + 1], std::default_delete<char[]>());
    std::copy(text.begin(), text.end(), buffer.get());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      Table& table = catalog.addTable(Table::fromSchemaLine(tables[i].first));
      table.rows.insertLines(buffer.get() + begin, buffer.get() + ends[i]);
      begin = ends[i];
    }
    catalog.keepBuffer(buffer);
    oneBuffer_ = buffer.get();
    oneBufferSize_ = text.size();
  }

  // Whether a table's list still points into the buffer of addTablesInOneBuffer, not into a
  // copy of its texts.
  // Lists the table (again, when it gave its list back) and tells where its texts lie.
  bool listsFromOneBuffer(const char* tableName) {
    const RowVector& rows = catalog.findTable(tableName)->rows.listRows();
    return !rows.empty() && rows[0].row >= oneBuffer_ && rows[0].row < oneBuffer_ + oneBufferSize_;
  }

  std::vector<std::string> bigRows(int salt) {
    std::vector<std::string> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back(bigRow(i, salt));
    return rows;
  }

  // Runs the query with lists released from `releaseFrom` bytes of lines on; returns the name it
  // leaves.
  std::string runNamed(const std::string& query, std::size_t releaseFrom) {
    Tuning saved = tuning();
    Tuning releasing = saved;
    releasing.releasableListBytes = releaseFrom;
    setTuning(releasing);
    std::string name = runQuery(catalog, query);
    setTuning(saved);
    return name;
  }

  // The same, and the result's rows in order.
  std::vector<std::string> run(const std::string& query, std::size_t releaseFrom = 0) {
    std::string name = runNamed(query, releaseFrom);
    std::vector<std::string> rows;
    forEachInOrder(catalog.findLatestTable(name)->rows,
                   [&](std::string_view text) { rows.emplace_back(text); });
    return rows;
  }

  std::string errorOf(const std::string& query) {
    try {
      run(query);
    } catch (const EvaluationError& error) {
      return error.what();
    }
    return "no error";
  }

  TableCatalog catalog;
  const char* oneBuffer_ = nullptr;
  std::size_t oneBufferSize_ = 0;
};

std::vector<std::string> sorted(const std::set<std::string>& rows) {
  return {rows.begin(), rows.end()};
}

TEST_F(LargeTableTest, OperatorsMatchAPlainComputation) {
  std::vector<std::string> r = bigRows(1), s = bigRows(2);
  addLines("R(a text,b text,c text)", r);
  addLines("S(a text,b text,c text)", s);
  std::set<std::string> rSet(r.begin(), r.end()), sSet(s.begin(), s.end());

  std::set<std::string> selected, projected, unionRows = rSet, minusRows, selectedMinus;
  unionRows.insert(sSet.begin(), sSet.end());
  for (const std::string& row : rSet) {
    std::string b = row.substr(row.find(',') + 1, 1);
    if (b < "3") selected.insert(row);
    projected.insert(row.substr(row.find(',') + 1));
    if (!sSet.count(row)) {
      minusRows.insert(row);
      if (b < "3") selectedMinus.insert(row);
    }
  }
  // The select runs over the unsorted lines first; after union and minus have sorted R, the
  // select over the minus's result filters a view.
  EXPECT_EQ(run("select(R,LT(b,3))"), sorted(selected));
  EXPECT_EQ(run("project(R,b,c)"), sorted(projected));
  EXPECT_EQ(run("union(R,S)"), sorted(unionRows));
  EXPECT_EQ(run("minus(R,S)"), sorted(minusRows));
  EXPECT_EQ(run("select(minus(R,S),LT(b,3))"), sorted(selectedMinus));
  EXPECT_EQ(run("project(select(minus(R,S),LT(b,3)),b,c)").size(), [&] {
    std::set<std::string> cut;
    for (const std::string& row : selectedMinus) cut.insert(row.substr(row.find(',') + 1));
    return cut.size();
  }());
  // A minus over a view (the rows of R that S lacks) keeps a view of R's list; a union inside a
  // query becomes a list, the outermost one stays a merge.
  std::set<std::string> minusMinus;
  for (const std::string& row : minusRows)
    if (!selected.count(row)) minusMinus.insert(row);
  EXPECT_EQ(run("minus(minus(R,S),select(R,LT(b,3)))"), sorted(minusMinus));
  std::set<std::string> selectedUnion;
  for (const std::string& row : unionRows)
    if (row.substr(row.find(',') + 1, 1) < "3") selectedUnion.insert(row);
  EXPECT_EQ(run("select(union(R,S),LT(b,3))"), sorted(selectedUnion));
  EXPECT_EQ(run("union(minus(R,S),select(R,LT(b,3)))"), [&] {
    std::set<std::string> rows = minusRows;
    rows.insert(selected.begin(), selected.end());
    return sorted(rows);
  }());
  // The sorted R again: the list itself, and a select over it.
  EXPECT_EQ(run("R"), sorted(rSet));
  EXPECT_EQ(run("select(R,LT(b,3))"), sorted(selected));
}

TEST_F(LargeTableTest, ProjectOfAnOrderedSourceMatchesAPlainComputation) {
  // Cutting leading columns from rows in row order keeps the order of the leading values, but
  // not of the whole row when a value holds bytes below "," ("x,1" > "x!,1", yet "x" < "x!"):
  // rows sharing leading values repeat and must still come out sorted and once each.
  const std::vector<std::string> leading = {"", "x", "x!", "x y", "x!z", "\t", "xx"};
  std::vector<std::string> rows;
  for (const std::string& a : leading)
    for (const std::string& b : leading)
      for (const char* c : {"1", "2", "1!", ""})
        for (const char* d : {"d", "e", "d!"}) {
          std::string row = a;
          row += ',';
          row += b;
          row += ',';
          row += c;
          row += ',';
          row += d;
          rows.push_back(row);
        }
  addLines("R(a text,b text,c text,d text)", rows);
  auto cut = [&](std::initializer_list<std::size_t> columns) {
    std::set<std::string> result;
    for (const std::string& row : rows) {
      std::vector<std::string> values(1);
      for (char ch : row) {
        if (ch == ',') {
          values.emplace_back();
        } else {
          values.back() += ch;
        }
      }
      std::string projected;
      bool first = true;
      for (std::size_t column : columns) {
        if (!first) projected += ',';
        projected += values[column];
        first = false;
      }
      result.insert(projected);
    }
    return sorted(result);
  };
  // Over a view of R's sorted list, then over a list of its own.
  for (std::string source : {"minus(R,select(R,false))", "union(R,R)"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(run("project(" + source + ",a,b,d)"), cut({0, 1, 3}));
    EXPECT_EQ(run("project(" + source + ",a,c)"), cut({0, 2}));
    EXPECT_EQ(run("project(" + source + ",a,b)"), cut({0, 1}));
    EXPECT_EQ(run("project(" + source + ",b,d)"), cut({1, 3}));
  }
}

TEST_F(LargeTableTest, ProjectOrdersLongRunsThatReachIntoTheArenasNextChunk) {
  // A few source rows lead with "o", then about 40 000 each with "p", "q" and "r": the projected
  // rows of a run, out of order and repeating, take more than the arena's first chunk, so the
  // run of "p" starts inside the first chunk and reaches into the next one.
  std::vector<std::string> rows;
  std::set<std::string> projected, kept;
  for (long i = 0; i < 120000; ++i) {
    std::string a(1, i % 50 == 0 ? 'o' : "pqr"[i % 3]);
    std::string c = std::to_string(i * 7919 % 20011);
    std::string row = a;
    row += ',';
    row += std::to_string(i);
    row += ',';
    row += c;
    row += ",x";
    rows.push_back(row);
    std::string cut = a;
    cut += ',';
    cut += c;
    projected.insert(cut);
    if (c < "5") kept.insert(cut);
  }
  addLines("R(a text,b text,c text,d text)", rows);
  const std::string source = "minus(R,select(R,false))";
  EXPECT_EQ(run("project(" + source + ",a,c)"), sorted(projected));
  EXPECT_EQ(catalog.findLatestTable("tabl_3")->rows.countRows(), projected.size());
  // The result read by further operators.
  std::string projection = "project(" + source + ",a,c)";
  std::set<std::string> rest;
  for (const std::string& row : projected)
    if (!kept.count(row)) rest.insert(row);
  EXPECT_EQ(run("minus(" + projection + ",select(" + projection + ",LT(c,5)))"), sorted(rest));
}

TEST_F(LargeTableTest, UnionGathersTextsOnlyOfTablesWhoseLinesNothingHolds) {
  // R's lines are handed to a select first, whose result points into them: R must keep them. S
  // gathers its texts and gives its lines' pages back, but not the page it shares with R.
  std::vector<std::string> r = bigRows(6), s = bigRows(7);
  addTablesInOneBuffer({{"R(a text,b text,c text)", r}, {"S(a text,b text,c text)", s}});

  std::string name = runNamed("union(select(R,LT(b,3)),union(R,S))", 1u << 30);
  std::set<std::string> unionOfAll(r.begin(), r.end());
  unionOfAll.insert(s.begin(), s.end());
  std::vector<std::string> rows;
  forEachInOrder(catalog.findLatestTable(name)->rows,
                 [&](std::string_view text) { rows.emplace_back(text); });
  EXPECT_EQ(rows, sorted(unionOfAll));
  EXPECT_TRUE(listsFromOneBuffer("R"));
  EXPECT_FALSE(listsFromOneBuffer("S"));
  // The select's own result still reads R's lines.
  std::vector<std::string> selected;
  forEachInOrder(catalog.findTable("tabl_1")->rows,
                 [&](std::string_view text) { selected.emplace_back(text); });
  std::set<std::string> selectedExpected;
  for (const std::string& row : r)
    if (row.substr(row.find(',') + 1, 1) < "3") selectedExpected.insert(row);
  EXPECT_EQ(selected, sorted(selectedExpected));
  // Gathered S lists again from its own copy, and minus over it is right.
  std::set<std::string> minusRows;
  for (const std::string& row : std::set<std::string>(s.begin(), s.end()))
    if (!selectedExpected.count(row)) minusRows.insert(row);
  EXPECT_EQ(run("minus(S,tabl_1)"), sorted(minusRows));
}

TEST_F(LargeTableTest, MinusGathersItsFirstSideOnlyWhenNothingHoldsItsLines) {
  std::vector<std::string> r = bigRows(10), s = bigRows(11);
  addTablesInOneBuffer({{"R(a text,b text,c text)", r}, {"S(a text,b text,c text)", s}});
  auto rowsOf = [&](const std::string& name) {
    std::vector<std::string> rows;
    forEachInOrder(catalog.findLatestTable(name)->rows,
                   [&](std::string_view text) { rows.emplace_back(text); });
    return rows;
  };
  std::set<std::string> rSet(r.begin(), r.end()), sSet(s.begin(), s.end()), selected;
  for (const std::string& row : r)
    if (row.substr(row.find(',') + 1, 1) < "3") selected.insert(row);

  // The select's result points into R's lines, so the minus must leave them where they are.
  std::string name = runNamed("minus(R,select(R,LT(b,3)))", 1u << 30);
  std::set<std::string> expected;
  for (const std::string& row : rSet)
    if (!selected.count(row)) expected.insert(row);
  EXPECT_EQ(rowsOf(name), sorted(expected));
  EXPECT_TRUE(listsFromOneBuffer("R"));
  EXPECT_EQ(rowsOf("tabl_1"), sorted(selected));

  // Nothing holds S's lines: its texts move to a copy in row order, and the result reads them.
  name = runNamed("minus(S,R)", 1u << 30);
  expected.clear();
  for (const std::string& row : sSet)
    if (!rSet.count(row)) expected.insert(row);
  EXPECT_EQ(rowsOf(name), sorted(expected));
  EXPECT_FALSE(listsFromOneBuffer("S"));
  EXPECT_EQ(rowsOf("S"), sorted(sSet));
}

TEST_F(LargeTableTest, GatheredTextsKeepRowsOfEveryLength) {
  // Rows shorter and longer than the block a row is copied in, some of them the last lines of
  // their table: repeated in a small table, all distinct in one large enough to be copied on two
  // threads, whose copies then fill the room from both ends.
  for (int count : {3000, 200000}) {
    std::vector<std::string> r, s;
    for (int i = 0; i < count; ++i) {
      std::string row = std::string(static_cast<std::size_t>(1 + i * 7919 % 80), 'a' + i % 5);
      row += ',' + std::to_string(count > 3000 ? i : i % 400);
      (i % 3 == 0 ? s : r).push_back(row);
    }
    r.push_back(std::string(40, 'z'));
    s.push_back("z");
    catalog.deleteAllTables();
    addLines("R(a text,b text)", r);
    addLines("S(a text,b text)", s);
    std::set<std::string> rAndS(r.begin(), r.end());
    rAndS.insert(s.begin(), s.end());
    EXPECT_EQ(run("union(R,S)"), sorted(rAndS)) << count;
    EXPECT_EQ(run("R"), sorted(std::set<std::string>(r.begin(), r.end()))) << count;
  }
}

TEST_F(LargeTableTest, UnionInsideAQueryKeepsEveryRowOnce) {
  // Sides that share a quarter of their rows, R's middle row among them: the list a union makes
  // inside a query (merged in two parts when it is long) must hold each row once, in order.
  auto row = [](int i) { return "r" + std::to_string(1000000 + i) + "," + std::to_string(i % 7); };
  std::vector<std::string> r, s, expected;
  for (int i = 0; i < 200000; ++i) r.push_back(row(i));
  for (int i = 249999; i >= 50000; --i) s.push_back(row(i));
  for (int i = 0; i < 250000; ++i) expected.push_back(row(i));
  addLines("R(a text,b text)", r);
  addLines("S(a text,b text)", s);
  EXPECT_EQ(run("select(union(R,S),EQ(a,a))"), expected);
}

TEST_F(LargeTableTest, UnionMergesItsFirstSideStraightFromItsTexts) {
  // A union inside a query reads its first side from that side's texts, in order, and gives the
  // side's list back. Rows of every length from empty to past sixteen bytes test the keys made on
  // the way; R, listed again later in the query and after it, must come back whole.
  auto row = [](int n) {
    if (n % 1000 == 0) return std::string();
    return std::string(static_cast<std::size_t>(n % 13), 'm') + std::to_string(n);
  };
  std::vector<std::string> r, s;
  for (int i = 0; i < 200000; ++i) r.push_back(row(3 * i));
  for (int i = 0; i < 200000; ++i) s.push_back(row(2 * i + 1));
  std::set<std::string> rSet(r.begin(), r.end()), sSet(s.begin(), s.end());
  std::set<std::string> all = rSet, sOnly;
  all.insert(sSet.begin(), sSet.end());
  for (const std::string& text : sSet)
    if (rSet.count(text) == 0) sOnly.insert(text);
  ASSERT_FALSE(sOnly.empty());
  addLines("R(a text)", r);
  addLines("S(a text)", s);
  EXPECT_EQ(run("minus(union(R,S),R)"), sorted(sOnly));
  EXPECT_EQ(run("select(union(R,S),EQ(a,a))"), sorted(all));
  EXPECT_EQ(run("R"), sorted(rSet));
}

TEST_F(LargeTableTest, MinusOfAnInputTableHoldsTheRowsItKeepsAsLines) {
  // A minus whose first side is an input table copies the lines it keeps into blocks of its own
  // (one per thread on a long table) and gives the side's list back. Every operator must read
  // such a result whole, and R, named again inside and after the query, must come back whole.
  for (int count : {3000, 200000}) {
    auto row = [](int n) {
      return std::string(static_cast<std::size_t>(n % 13), 'm') + std::to_string(n % 90001) + "," +
             std::to_string(n % 7);
    };
    std::vector<std::string> r, s;
    for (int i = 0; i < count; ++i) r.push_back(row(3 * i));
    for (int i = 0; i < count; ++i) s.push_back(row(2 * i));
    std::set<std::string> rSet(r.begin(), r.end()), sSet(s.begin(), s.end()), rOnly, both;
    for (const std::string& text : rSet) (sSet.count(text) ? both : rOnly).insert(text);
    ASSERT_FALSE(rOnly.empty());
    ASSERT_FALSE(both.empty());
    std::set<std::string> selected, projected, withS = rOnly, withY;
    withS.insert(sSet.begin(), sSet.end());
    for (const std::string& text : rOnly) {
      std::string b = text.substr(text.find(',') + 1);
      if (b < "3") selected.insert(text);
      projected.insert(b);
      withY.insert(text + ",y");
    }
    std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"minus(R,S)", rOnly},
        {"select(minus(R,S),LT(b,3))", selected},
        {"project(minus(R,S),b)", projected},
        {"union(minus(R,S),S)", withS},
        {"minus(R,minus(R,S))", both},
        {"minus(minus(R,S),select(R,LT(b,3)))",
         [&] {
           std::set<std::string> rows;
           for (const std::string& text : rOnly)
             if (!selected.count(text)) rows.insert(text);
           return rows;
         }()},
        {"product(rename(minus(R,S),T(x,z)),Y)", withY},
    };
    for (const auto& [query, expected] : cases) {
      catalog.deleteAllTables();
      addLines("R(a text,b text)", r);
      addLines("S(a text,b text)", s);
      addLines("Y(y text)", {"y"});
      EXPECT_EQ(run(query), sorted(expected)) << query << " " << count;
      EXPECT_EQ(run("R"), sorted(rSet)) << query << " " << count;
    }
  }
}

TEST_F(LargeTableTest, TextsAreNotGatheredOnceTheListWasHandedOut) {
  // R is listed by the product, and the select copies entries of that list; R's list is given
  // back after the query. A union that lists R again must leave its lines where they are.
  std::vector<std::string> r = bigRows(8), s = bigRows(9);
  addLines("R(a text,b text,c text)", r);
  addLines("S(a text,b text,c text)", s);
  addLines("Y(y text)", {"1"});
  std::string first = runNamed("union(product(R,Y),select(R,LT(b,3)))", 0);
  ASSERT_EQ(first, "tabl_3");
  std::set<std::string> selected;
  for (const std::string& row : r)
    if (row.substr(row.find(',') + 1, 1) < "3") selected.insert(row);
  std::set<std::string> rAndS(r.begin(), r.end());
  rAndS.insert(s.begin(), s.end());
  EXPECT_EQ(run("union(R,S)"), sorted(rAndS));
  EXPECT_EQ(run("tabl_2"), sorted(selected));
}

TEST_F(LargeTableTest, ErrorsNameTheFirstFailingRowInRowOrder) {
  // Short rows near both ends of the file and in the middle: the least of them in row order is
  // reported, whatever the order the rows are visited in.
  std::vector<std::string> rows = bigRows(3);
  rows[10] = "zz";
  rows[kRows - 10] = "k9";
  rows[kRows / 2] = "m";
  addLines("R(a text,b text,c text)", rows);
  EXPECT_EQ(errorOf("select(R,EQ(c,1))"),
            "select: row \"k9\" of table \"R\" has no value for column \"c\"");
  EXPECT_EQ(errorOf("project(R,c)"),
            "project: row \"k9\" of table \"R\" has no value for column \"c\" (column 3)");
  // The same over the sorted list (union sorts R) and over a view of it.
  EXPECT_EQ(run("union(R,R)").size(), std::set<std::string>(rows.begin(), rows.end()).size());
  EXPECT_EQ(errorOf("select(R,EQ(c,1))"),
            "select: row \"k9\" of table \"R\" has no value for column \"c\"");
  EXPECT_EQ(errorOf("select(minus(R,select(R,false)),EQ(c,1))"),
            "select: row \"k9\" of table \"tabl_6\" has no value for column \"c\"");
}

TEST_F(LargeTableTest, ListsAreReleasedOnceNoLaterCallReadsTheTable) {
  Table& r = addLines("R(a text)", {"x", "y"});
  addLines("S(a text)", {"y", "z"});
  // B of a minus is listed; tables below the size limit keep their lists.
  run("minus(S,R)", 1000);
  EXPECT_TRUE(RowSetForms(r.rows).canReleaseList());
  run("minus(S,R)");
  EXPECT_FALSE(RowSetForms(r.rows).canReleaseList());
  EXPECT_FALSE(r.rows.isOrdered());
}

TEST_F(LargeTableTest, ReleasedListsComeBackTheSame) {
  std::vector<std::string> r = bigRows(4), s = bigRows(5);
  addLines("R(a text,b text,c text)", r);
  addLines("S(a text,b text,c text)", s);
  std::set<std::string> rSet(r.begin(), r.end()), sSet(s.begin(), s.end());
  std::set<std::string> unionRows = rSet, minusRows;
  unionRows.insert(sSet.begin(), sSet.end());
  for (const std::string& row : sSet)
    if (!rSet.count(row)) minusRows.insert(row);
  // Each query lists R and S, and gives the lists back when done; the next lists them again.
  EXPECT_EQ(run("union(R,S)"), sorted(unionRows));
  EXPECT_EQ(run("minus(S,R)"), sorted(minusRows));
  EXPECT_EQ(run("union(minus(S,R),R)"), sorted(unionRows));
  EXPECT_EQ(run("R"), sorted(rSet));
}

}  // namespace
