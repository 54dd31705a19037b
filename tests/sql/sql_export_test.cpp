// relalg-sql's translation on the cases that matter most, each run on SQLite in-process and
// compared with relalg's own result; its refusals with their diagnostics; and the program's
// command line, exit statuses and files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run/relalg_run.h"
#include "sql/case_check.h"
#include "sql/export_cases.h"
#include "sql/program_run.h"
#include "sql/sqlite_script.h"
#include "sql_text/sql_condition.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

class ExportCaseTest : public testing::TestWithParam<ExportCase> {};

TEST_P(ExportCaseTest, PrintsRelalgsRows) {
  RunFolder folder("relalg-sql-case");
  const std::string& input = GetParam().input;
  ProgramRun relalg = runRelalgOn(input, folder.path());
  ASSERT_EQ(relalg.status, 0) << relalg.err;
  ProgramRun sql = runRelalgSqlOn(input, folder.path(), Dialect::kSqlite);
  ASSERT_EQ(sql.status, 0) << sql.err;
  EngineOutput engine = runOnSqlite(sql.out);
  ASSERT_EQ(engine.error, "") << visible(sql.out);
  EXPECT_EQ(visible(engine.rows), visible(resultRows(relalg))) << visible(sql.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportCaseTest, testing::ValuesIn(kExportCases),
                         [](const testing::TestParamInfo<ExportCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

struct Refusal {
  Dialect dialect;
  std::string input;
  std::string diagnostic;  // all of standard error; "IN" stands for the input file's path
};

const Refusal kRefusals[] = {
    {Dialect::kSqlite, "R\n\nR(a text,b text)\n1,2\n3\n",
     "relalg-sql: error: row \"3\" of table \"R\" (line 5 of \"IN\") has 1 value, but the table "
     "has 2 columns; a SQL row has one value per column\n"},
    {Dialect::kSqlite, "R\n\nR(a text)\n1\n\nS()\n",
     "relalg-sql: error: table \"S\" has no columns, and a SQL table needs at least one\n"},
    {Dialect::kSqlite, std::string("R\n\nR(a text)\nx\0y\n", 17),
     "relalg-sql: error: row \"x\\x00y\" of table \"R\" (line 4 of \"IN\") holds a zero byte "
     "(byte 2), which no SQL text can hold\n"},
    {Dialect::kDuckdb, "R\n\nR(a text)\nx\xffy\n",
     "relalg-sql: error: row \"x\\xFFy\" of table \"R\" (line 4 of \"IN\") holds the byte \\xff "
     "(byte 2), which is not UTF-8; DuckDB keeps text only as UTF-8\n"},
    {Dialect::kPostgres, "select(R,EQ(a,\xc3))\n\nR(a text)\nx\n",
     "relalg-sql: error: select: the literal \"\\xC3\" in the condition \"EQ(a,\\xC3)\" holds "
     "the byte \\xc3 (byte 1), which is not UTF-8; PostgreSQL keeps text only as UTF-8\n"
     "  select(R,EQ(a,\\xC3))\n  ^\n"},
    {Dialect::kSqlite, "project(union(R,S),a)\n\nR(a text)\n1\n\nS(a text,b text)\n1,2\n",
     "relalg-sql: error: union: \"R\" has 1 columns and \"S\" has 2; relalg keeps the rows of "
     "both under the first one's columns, which a SQL table cannot hold\n"
     "  project(union(R,S),a)\n          ^\n"},
    // relalg stops on a malformed condition only at a row; there is none, so relalg succeeds.
    {Dialect::kSqlite, "select(R,EQ(a))\n\nR(a text)\n",
     "relalg-sql: error: select: EQ needs two non-empty arguments in the condition \"EQ(a)\"\n"
     "  select(R,EQ(a))\n  ^\n"},
};

// A condition of NOT calls nested `depth` deep around EQ(a,a).
std::string nestedNot(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "NOT(";
  text += "EQ(a,a)";
  return text + std::string(depth, ')');
}

// AND and OR taking turns `depth` deep, each with a comparison beside it:
// "OR(AND(...,EQ(a,2)),EQ(a,1))".
std::string alternatingAndOr(std::size_t depth) {
  std::string text = "EQ(a,1)";
  for (std::size_t i = 0; i < depth; ++i)
    text = std::string(i % 2 == 0 ? "AND(" : "OR(") + text + ",NEQ(a," + std::to_string(i) + "))";
  return text;
}

TEST(Refusals, StatusOneADiagnosticAndNoScript) {
  RunFolder folder("relalg-sql-refusal");
  std::vector<Refusal> refusals(std::begin(kRefusals), std::end(kRefusals));
  // Nested calls beyond what is written out.
  std::string deep = "select(R," + nestedNot(kDeepestConditionCalls) + ")";
  refusals.push_back(
      {Dialect::kSqlite, deep + "\n\nR(a text)\n1\n",
       "relalg-sql: error: select: the condition \"" + nestedNot(kDeepestConditionCalls) +
           "\" nests calls " + std::to_string(kDeepestConditionCalls + 1) +
           " deep; relalg-sql follows conditions at most " +
           std::to_string(kDeepestConditionCalls) + " deep\n" + queryContext(deep, 0)});
  // AND and OR taking turns: each turn is a parenthesised group in SQL.
  std::string alternating = "select(R," + alternatingAndOr(kDeepestSqlCondition + 2) + ")";
  refusals.push_back({Dialect::kSqlite, alternating + "\n\nR(a text)\n1\n",
                      "relalg-sql: error: select: the condition \"" +
                          alternatingAndOr(kDeepestSqlCondition + 2) + "\" would nest " +
                          std::to_string(kDeepestSqlCondition + 1) +
                          " levels deep in SQL; relalg-sql writes at " + "most " +
                          std::to_string(kDeepestSqlCondition) +
                          ", since SQL engines limit how deep an expression may nest\n" +
                          queryContext(alternating, 0)});
  for (const Refusal& refusal : refusals) {
    ProgramRun sql = runRelalgSqlOn(refusal.input, folder.path(), refusal.dialect);
    std::string expected = refusal.diagnostic;
    std::string path = (folder.path() / "in.txt").string();
    for (std::size_t at; (at = expected.find("\"IN\"")) != std::string::npos;)
      expected.replace(at, 4, "\"" + path + "\"");
    EXPECT_EQ(sql.status, 1) << visible(refusal.input);
    EXPECT_EQ(visible(sql.err), visible(expected));
    EXPECT_EQ(sql.out, "") << "a refused run writes no script";
  }
  // One nest less is written out, and runs on SQLite: NOT an even number of times around a
  // true EQ, and AND and OR taking turns as deep as is written.
  for (const std::string& condition :
       {nestedNot(kDeepestConditionCalls - 2), alternatingAndOr(kDeepestSqlCondition + 1)}) {
    std::string input = "select(R," + condition + ")\n\nR(a text)\n1\n2\n";
    ProgramRun relalg = runRelalgOn(input, folder.path());
    ProgramRun sql = runRelalgSqlOn(input, folder.path(), Dialect::kSqlite);
    ASSERT_EQ(sql.status, 0) << sql.err;
    EngineOutput engine = runOnSqlite(sql.out);
    EXPECT_EQ(engine.error, "");
    EXPECT_EQ(engine.rows, resultRows(relalg));
  }
}

// What one engine cannot store another can: SQLite keeps every byte but the zero byte.
TEST(Refusals, BytesThatAreNotUtf8AreKeptOnSqlite) {
  RunFolder folder("relalg-sql-bytes");
  std::string input = "select(R,GT(a,\xc3))\n\nR(a text)\nx\xffy\n\xc3\xa9\n\xff\n";
  ProgramRun relalg = runRelalgOn(input, folder.path());
  ProgramRun sql = runRelalgSqlOn(input, folder.path(), Dialect::kSqlite);
  ASSERT_EQ(sql.status, 0) << sql.err;
  EXPECT_EQ(visible(runOnSqlite(sql.out).rows), visible(resultRows(relalg)));
  EXPECT_EQ(runRelalgSqlOn(input, folder.path(), Dialect::kPostgres).status, 1);
}

}  // namespace
