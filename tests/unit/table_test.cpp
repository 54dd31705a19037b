// Tables built from schema lines, column lookup, and the catalog's lookups by name.
#include "catalog/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/table_catalog.h"

using namespace relalg;

namespace {

struct SchemaCase {
  std::string line;
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> types;
};

class SchemaLineTest : public testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaLineTest, GivesNameColumnsAndTypes) {
  const SchemaCase& c = GetParam();
  Table table = Table::fromSchemaLine(c.line);
  EXPECT_EQ(table.name, c.name);
  EXPECT_EQ(table.columns, c.columns);
  EXPECT_EQ(table.types, c.types);
  EXPECT_TRUE(table.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, SchemaLineTest,
    testing::Values(SchemaCase{"T(a int,b text)", "T", {"a", "b"}, {"int", "text"}},
                    SchemaCase{"T(a int)", "T", {"a"}, {"int"}},
                    SchemaCase{"T( a  int , b  int )", "T", {"a", "b"}, {"int", "int"}},
                    SchemaCase{"T(a int,,b int)", "T", {"a", "b"}, {"int", "int"}},
                    SchemaCase{"T (a int)", "T ", {"a"}, {"int"}},
                    SchemaCase{"T(a long int,b int)", "T", {"a", "b"}, {"long", "int"}},
                    SchemaCase{"T(a char(5),b int)", "T", {"a", "b"}, {"char(5)", "int"}},
                    SchemaCase{"T(a int,b char(5))", "T", {"a", "b"}, {"int", "char(5)"}},
                    SchemaCase{"T(a char(5))", "T", {"a"}, {"char(5)"}},
                    SchemaCase{
                        "xT(a int,b int,c int)", "xT", {"a", "b", "c"}, {"int", "int", "int"}},
                    // Column names and types are taken as they are: case, digits, any bytes.
                    SchemaCase{"tabl_1(A INT,5 x)", "tabl_1", {"A", "5"}, {"INT", "x"}}));

// A piece with one word is a column with the empty type; a piece with no word adds no column.
INSTANTIATE_TEST_SUITE_P(
    ShortPieces, SchemaLineTest,
    testing::Values(SchemaCase{"T(a)", "T", {"a"}, {""}},
                    SchemaCase{"T(a,b int,c)", "T", {"a", "b", "c"}, {"", "int", ""}},
                    SchemaCase{"T()", "T", {}, {}}, SchemaCase{"T( )", "T", {}, {}},
                    SchemaCase{"T( , )", "T", {}, {}}, SchemaCase{"T(a int,)", "T", {"a"}, {"int"}},
                    SchemaCase{"T(,a int)", "T", {"a"}, {"int"}},
                    SchemaCase{"T(a int, ,b int)", "T", {"a", "b"}, {"int", "int"}},
                    // A tab is no word separator.
                    SchemaCase{"T(a\tint)", "T", {"a\tint"}, {""}}));

// Lines that are not well formed are taken as the steps give them.
INSTANTIATE_TEST_SUITE_P(Malformed, SchemaLineTest,
                         testing::Values(
                             // The last character goes whatever it is.
                             SchemaCase{"T(a int", "T", {"a"}, {"in"}},
                             SchemaCase{"T(a int,b text", "T", {"a", "b"}, {"int", "tex"}},
                             SchemaCase{"T(a int)x", "T", {"a"}, {"int)"}},
                             // Without "(" the first piece is the name and also a column text.
                             SchemaCase{"Tab", "Tab", {"Ta"}, {""}},
                             SchemaCase{"T a,b c)", "T a", {"T", "b"}, {"a", "c"}},
                             SchemaCase{"(a int)", "", {"a"}, {"int"}}, SchemaCase{"", "", {}, {}},
                             SchemaCase{",,,", "", {}, {}},
                             // The first "(" splits the name from the columns.
                             SchemaCase{"T((a int)", "T", {"(a"}, {"int"}}));

TEST(ColumnIndexTest, GivesTheFirstExactMatchOrMinusOne) {
  Table table = Table::fromSchemaLine("T(a int,b int,a text,A int)");
  struct Lookup {
    std::string column;
    int index;
  };
  for (const Lookup& lookup : std::vector<Lookup>{
           {"a", 0}, {"b", 1}, {"A", 3}, {"B", -1}, {"", -1}, {"a ", -1}, {" a", -1}, {"int", -1}})
    EXPECT_EQ(table.columnIndex(lookup.column), lookup.index)
        << "column \"" << lookup.column << "\"";
  EXPECT_EQ(Table::fromSchemaLine("T()").columnIndex(""), -1);
}

// A catalog holding, in creation order, tables built from these schema lines.
class CatalogTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* line : {"T(a int)", "U(b int)", "T(c int)", "T (d int)", "t(e int)"})
      tables.push_back(&catalog.addTable(Table::fromSchemaLine(line)));
  }

  TableCatalog catalog;
  std::vector<Table*> tables;
};

TEST_F(CatalogTest, KeepsCreationOrder) {
  ASSERT_EQ(catalog.tableCount(), 5u);
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(&catalog.tableAt(i), tables[i]);
}

TEST_F(CatalogTest, FindTableGivesTheFirstAndFindLatestTableTheLastOfAName) {
  EXPECT_EQ(catalog.findTable("T"), tables[0]);
  EXPECT_EQ(catalog.findLatestTable("T"), tables[2]);
  EXPECT_EQ(catalog.findTable("U"), tables[1]);
  EXPECT_EQ(catalog.findLatestTable("U"), tables[1]);
  // Names match exactly: length, spaces and case count.
  EXPECT_EQ(catalog.findTable("T "), tables[3]);
  EXPECT_EQ(catalog.findTable("t"), tables[4]);
  for (const char* absent : {"", "V", " T", "TT", "T(a int)"}) {
    EXPECT_EQ(catalog.findTable(absent), nullptr) << absent;
    EXPECT_EQ(catalog.findLatestTable(absent), nullptr) << absent;
  }
}

TEST_F(CatalogTest, RenamingKeepsTheCreationOrderForLookups) {
  // The last T becomes U: U is now found first as the table created first, latest as this one.
  catalog.renameTable(*tables[2], "U");
  EXPECT_EQ(tables[2]->name, "U");
  EXPECT_EQ(catalog.findTable("U"), tables[1]);
  EXPECT_EQ(catalog.findLatestTable("U"), tables[2]);
  EXPECT_EQ(catalog.findLatestTable("T"), tables[0]);

  // The first T becomes V: no T is left, and the table keeps its place.
  catalog.renameTable(*tables[0], "V");
  EXPECT_EQ(catalog.findTable("T"), nullptr);
  EXPECT_EQ(catalog.findLatestTable("T"), nullptr);
  EXPECT_EQ(catalog.findTable("V"), tables[0]);
  EXPECT_EQ(&catalog.tableAt(0), tables[0]);

  // A table renamed later than another of the new name but created earlier sorts before it.
  catalog.renameTable(*tables[4], "W");
  catalog.renameTable(*tables[1], "W");
  EXPECT_EQ(catalog.findTable("W"), tables[1]);
  EXPECT_EQ(catalog.findLatestTable("W"), tables[4]);
  EXPECT_EQ(catalog.findLatestTable("U"), tables[2]);
  EXPECT_EQ(catalog.findTable("U"), tables[2]);

  // Renaming to the same name changes nothing.
  catalog.renameTable(*tables[2], "U");
  EXPECT_EQ(catalog.findTable("U"), tables[2]);
  EXPECT_EQ(catalog.findLatestTable("U"), tables[2]);
}

TEST_F(CatalogTest, DeleteAllTablesLeavesNothingToFind) {
  catalog.deleteAllTables();
  EXPECT_EQ(catalog.tableCount(), 0u);
  EXPECT_EQ(catalog.findTable("T"), nullptr);
  EXPECT_EQ(catalog.findLatestTable("U"), nullptr);
}

}  // namespace
