// The plan of a query: which call reads each input table last, and which call's result is only
// shown. A table whose last reader comes too early gives its list back and makes it again, so
// every uncertain case must count as read.
#include "query/query_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/table_catalog.h"

using namespace relalg;

namespace {

class QueryPlanTest : public testing::Test {
 protected:
  QueryPlanTest() {
    for (const char* schema : {"R(a int)", "S(a int)", "T(a int)", "tabl_3(a int)"})
      catalog.addTable(Table::fromSchemaLine(schema));
  }

  // The names of the input tables that each call reads last, one text per call.
  std::vector<std::string> lastReaders(const QueryPlan& plan, const QueryTree& tree) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tree.calls.size(); ++i) {
      std::string names;
      for (const Table* t : plan.lastReadBy(i)) names += t->name + " ";
      out.push_back(names);
    }
    return out;
  }

  TableCatalog catalog;
};

TEST_F(QueryPlanTest, FindsTheLastReaderOfEachTable) {
  struct Case {
    std::string query;
    std::vector<std::string> lastReaders;
  };
  for (const Case& c : std::vector<Case>{
           // S is last read by the minus; R again by the select, leading spaces or not; "SS" is
           // no mention of S.
           {"union(minus(R,S),select( R,OR(EQ(a,SS),true)))", {"S ", "R ", ""}},
           {"product(R,R)", {"R "}},
           // Read by the output's look-up: the query's text names R.
           {"select(R,true),R", {""}},
           // An input table named like a derived table may be what the output shows.
           {"minus(tabl_3,R)", {"R "}},
           // A renamed table may be read under its new name by anything later.
           {"minus(rename(R,Q(b)),S)", {"", "S "}},
           // A result renamed to an input table's name: the output shows the input table (the
           // first of that name), so no call reads it last.
           {"rename(minus(S,R),S(b))", {"R ", ""}},
           {"rename(intersect(T,R),(T(b)))", {"R ", ""}},
           {"rename(intersect(T,R),( T(b)))", {"R ", ""}},
           // "T " is another name than "T".
           {"rename(intersect(T,R), T (b))", {"R T ", ""}},
           // A result's name joined to other text may name any table: every table is read
           // there (but the one the output may show).
           {"union(project(R,a)x,S)", {"", "R S T "}},
           {"minus(R,S) ", {""}},
           // A call named after a result is refused where it stands: nothing is let go.
           {"minus(R,S)union(S,T)", {""}},
       }) {
    QueryTree tree = parseQuery(c.query);
    QueryPlan plan(catalog, tree);
    EXPECT_EQ(lastReaders(plan, tree), c.lastReaders) << c.query;
  }
}

// Only the last call's result is only shown, and only when the query's text comes down to its
// name: text around it becomes part of the name the output looks up.
TEST_F(QueryPlanTest, TellsWhichResultIsOnlyShown) {
  struct Case {
    std::string query;
    std::vector<bool> onlyShown;
  };
  for (const Case& c : std::vector<Case>{{"project(select(R,EQ(a,5)),a)", {false, true}},
                                         {"union(R,S)", {true}},
                                         {"f(union(R,S))", {false}},
                                         {"union(R,S),minus(union(R,S),T)", {false, false, true}},
                                         {"  minus(R,S)", {true}},
                                         {"minus(R,S)  ", {false}},
                                         {"minus(R,S) x", {false}},
                                         {"minus(union(R,S),union(S,T))", {false, false, true}}}) {
    QueryTree tree = parseQuery(c.query);
    QueryPlan plan(catalog, tree);
    std::vector<bool> onlyShown;
    for (std::size_t i = 0; i < tree.calls.size(); ++i)
      onlyShown.push_back(plan.resultOnlyShown(i));
    EXPECT_EQ(onlyShown, c.onlyShown) << c.query;
  }
}

}  // namespace
