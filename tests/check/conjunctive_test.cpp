// The equivalence decided for unions of conjunctive queries: every pair it calls equivalent
// gives the same rows on many random small databases, every pair it does not has a database of
// its own telling the two apart (re-checked by the plain model), and queries outside the
// fragment are never read as unions.
#include "check/conjunctive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/query_runner.h"
#include "check/report.h"
#include "model/model.h"
#include "read_file.h"

namespace relalg {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(RELALG_TEST_DATA) / "check" / "cases";

// The library database of the example pairs: members, books, authors, loans.
const AnswerFile& library() {
  // The static is filled once, on the first call, so every test shares one parse of the answer
  // file and the returned reference stays valid. The check is an EXPECT because an ASSERT returns
  // void and cannot stand in a lambda that returns a value.
  static const AnswerFile answer = [] {
    AnswerFile read;
    std::string error;
    EXPECT_TRUE(readAnswerFile((kCases / "ex-01-product" / "answer.txt").string(), read, error))
        << error;
    return read;
  }();
  return answer;
}

// The query is whatever precedes the first blank line of the file. Without a blank line, find
// gives npos and substr keeps the whole text.
std::string caseQuery(const std::string& name, const char* file) {
  std::string text = readFile(kCases / name / file);
  return text.substr(0, text.find("\n\n"));
}

// Up to three rows a table over a few values, the queries' constants among them.
Database randomDatabase(std::mt19937& random) {
  // One small pool serves every column, so joins and equalities between columns often find
  // matches, and the constants dick, lem and 1969 do turn up in the rows.
  static const std::vector<std::string> values = {"a", "b", "dick", "lem", "1969", "m03", "b01"};
  const Schema& schema = library().schema;
  Database database = Database::empty(schema);
  for (std::size_t t = 0; t < schema.size(); ++t) {
    // The remainder is 0 to 3, so empty tables are drawn too.
    const std::size_t rows = random() % 4;
    for (std::size_t r = 0; r < rows; ++r) {
      std::vector<std::string> cells;
      for (std::size_t c = 0; c < schema[t].columns.size(); ++c)
        cells.push_back(values[random() % values.size()]);
      database.tables[t].push_back(joinValues(cells));
    }
  }
  // Rows were pushed in the order drawn and may repeat, so this has to follow the last push.
  database.normalize();
  return database;
}

struct Pair {
  std::string first;
  std::string second;
};

// Besides the two file cases, each pair exercises a different rewriting. In the product pair,
// every loans row meets its own copy, so EQ(mid,mid2) loses no mid and the result is
// project(loans,mid). In the last pair one author cannot equal two constants, hence
// select(books,false).
std::vector<Pair> equivalentPairs() {
  return {
      {caseQuery("ex-18-join-product", "answer.txt"), caseQuery("ex-18-join-product", "query.txt")},
      {caseQuery("ex-20-commute", "answer.txt"), caseQuery("ex-20-commute", "query.txt")},
      {"select(select(books,EQ(author,dick)),EQ(year,1969))",
       "select(books,AND(EQ(author,dick),EQ(year,1969)))"},
      {"select(books,OR(EQ(author,dick),EQ(author,lem)))",
       "union(select(books,EQ(author,dick)),select(books,EQ(author,lem)))"},
      {"project(join(loans,loans),mid)", "project(loans,mid)"},
      {"intersect(project(loans,mid),project(members,mid))",
       "project(join(project(loans,mid),project(members,mid)),mid)"},
      {"union(project(loans,isbn),project(loans,isbn))", "project(loans,isbn)"},
      {"project(select(product(loans,rename(select(loans,true),l2(mid2,isbn2,day2))),"
       "EQ(mid,mid2)),mid)",
       "project(loans,mid)"},
      {"select(books,AND(EQ(author,dick),EQ(author,lem)))", "select(books,false)"},
  };
}

TEST(ConjunctiveQueries, EquivalenceHoldsOnRandomDatabases) {
  const Schema& schema = library().schema;
  QueryRunner runner(schema);
  // The fixed seed makes failures repeatable. The generator runs on from pair to pair, so
  // inserting a pair changes the databases drawn for those after it.
  std::mt19937 random(20261218);
  for (const Pair& pair : equivalentPairs()) {
    SCOPED_TRACE(pair.first + " against " + pair.second);
    const ParsedQuery first(pair.first), second(pair.second);
    std::optional<UnionQuery> a = readUnion(schema, first);
    std::optional<UnionQuery> b = readUnion(schema, second);
    // Both optionals are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(equivalentUnions(*a, *b));
    // The search for a distinguishing database must agree with the verdict above.
    EXPECT_TRUE(canonicalDifferences(schema, *a, *b).empty());
    for (int i = 0; i < 10000; ++i) {
      Database database = randomDatabase(random);
      QueryResult x = runner.run(first, database);
      QueryResult y = runner.run(second, database);
      ASSERT_TRUE(x.succeeded() && y.succeeded());
      // Row order counts in this comparison. The message gives the database as an input file with
      // the first query, ready to replay.
      ASSERT_EQ(x.rows, y.rows) << counterexampleInput(pair.first, schema, database);
    }
  }
}

TEST(ConjunctiveQueries, DifferenceHasItsDatabase) {
  const Schema& schema = library().schema;
  // The last pair differs when a member has no loan: the join drops that name, the plain
  // projection keeps it.
  const std::vector<Pair> pairs = {
      {caseQuery("ex-01-product", "answer.txt"), caseQuery("ex-01-product", "query.txt")},
      {caseQuery("ex-02-join-columns", "answer.txt"), caseQuery("ex-02-join-columns", "query.txt")},
      {caseQuery("ex-10-rename", "answer.txt"), caseQuery("ex-10-rename", "query.txt")},
      {"select(books,EQ(author,dick))", "select(books,EQ(author,lem))"},
      {"project(select(books,EQ(year,1969)),isbn)", "project(books,isbn)"},
      {"project(join(members,loans),mname)", "project(members,mname)"},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.first + " against " + pair.second);
    std::optional<UnionQuery> a = readUnion(schema, ParsedQuery(pair.first));
    std::optional<UnionQuery> b = readUnion(schema, ParsedQuery(pair.second));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(equivalentUnions(*a, *b));
    std::vector<Database> databases = canonicalDifferences(schema, *a, *b);
    // front() on an empty vector is undefined, so this must come before the lambda is used.
    ASSERT_FALSE(databases.empty());
    // The plain model gives different rows on the first.
    auto rows = [&](const std::string& query) {
      ModelRun run = runModel(counterexampleInput(query, schema, databases.front()));
      EXPECT_EQ(run.status, 0);
      // The first line is cut off so that a difference there alone cannot satisfy the check below.
      // With no newline, npos + 1 wraps to 0 and the whole output is kept.
      return run.standardOutput.substr(run.standardOutput.find('\n') + 1);
    };
    EXPECT_NE(rows(pair.first), rows(pair.second));
  }
}

TEST(ConjunctiveQueries, OtherQueriesAreNotRead) {
  const Schema& schema = library().schema;
  // The refusals include comparisons other than EQ, a negation, a table absent from the schema and
  // a missing closing parenthesis.
  const std::string queries[] = {
      caseQuery("ex-17-de-morgan", "answer.txt"),
      caseQuery("ex-19-minus-minus", "answer.txt"),
      "select(books,NEQ(author,lem))",
      "select(books,NOT(EQ(author,lem)))",
      "select(books,LT(year,1970))",
      "select(books,EQ(author,dick),EQ(year,1969))",  // only the last part decides
      "select(books,EQ(author,dick)x)",               // a truth word with text after it
      "project(tabl_1,isbn)",
      "project(books,isbn",
  };
  for (const std::string& query : queries)
    EXPECT_FALSE(readUnion(schema, ParsedQuery(query))) << query;
}

}  // namespace
}  // namespace relalg
