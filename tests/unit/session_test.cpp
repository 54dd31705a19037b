// The run session (session/session.h) over catalogs built in memory (session/memory_tables.h):
// one parsed query run over several catalogs gives, for each, what relalg gives for an input
// file holding the same tables, result or error; runs leave the tables for the next one; the
// trace and an observer of the calls are handed the same facts.
#include "session/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_file.h"
#include "diagnostics/messages.h"
#include "e2e/run_folder.h"
#include "run/relalg_run.h"
#include "session/memory_tables.h"

using namespace relalg;

namespace {

struct TableRows {
  std::string name;
  std::vector<MemoryTables::Column> columns;
  std::vector<std::string> rows;
};

MemoryTables memoryTables(const std::vector<TableRows>& tables) {
  MemoryTables memory;
  for (const TableRows& table : tables) memory.add(table.name, table.columns, table.rows);
  return memory;
}

// The input file that holds `query` and the tables.
std::string inputText(const std::string& query, const std::vector<TableRows>& tables) {
  std::string text = query + "\n";
  for (const TableRows& table : tables) {
    text += "\n" + table.name + "(";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      text += (i > 0 ? "," : "") + table.columns[i].name + " " + table.columns[i].type;
    text += ")\n";
    for (const std::string& row : table.rows) text += row + "\n";
  }
  return text;
}

// What relalg prints for the input: the result on standard output, else the error.
struct Printed {
  std::string standardOutput;
  std::string diagnostics;
};
Printed runProgram(const std::string& input) {
  RunFolder folder("relalg-session");
  std::ofstream(folder.path() / "in.txt", std::ios::binary) << input;
  std::ostringstream diagnostics;
  {
    ConsoleFile console((folder.path() / "stdout.txt").string());
    runRelalg({(folder.path() / "in.txt").string(), (folder.path() / "out.txt").string(), false},
              console.file(), diagnostics);
  }
  return {readFile(folder.path() / "stdout.txt"), diagnostics.str()};
}

// The same as the session gives it.
Printed runSession(Session& session, const ParsedQuery& query, TableCatalog& catalog) {
  RunOutcome outcome = session.run(query, catalog);
  EXPECT_FALSE(outcome.outOfMemory);
  if (outcome.problem)
    return {"", queryErrorText("relalg", outcome.problem->message, query.text,
                               outcome.problem->position)};
  Table& result = *catalog.findLatestTable(outcome.result);
  std::string text = headerLine(result) + "\n";
  for (const RowEntry& entry : result.rows.listRows())
    text += std::string(rowText(entry.row)) + "\n";
  return {text, ""};
}

const std::vector<MemoryTables::Column> kEmp = {{"id", "int"}, {"name", "text"}, {"dept", "text"}};
const std::vector<MemoryTables::Column> kDept = {{"dept", "text"}, {"floor", "int"}};

TEST(SessionTest, OneParsedQueryOverManyCatalogsAsTheProgramRunsIt) {
  const std::vector<std::vector<TableRows>> catalogs = {
      {{"emp", kEmp, {"1,ann,sales", "2,bob,it", "3,cy,sales", "4,dee,hr"}},
       {"dept", kDept, {"sales,2", "it,3", "hr,1"}}},
      // No row selected: an empty result.
      {{"emp", kEmp, {"1,ann,it"}}, {"dept", kDept, {"sales,2"}}},
      // Repeated rows, and a result row made twice.
      {{"emp", kEmp, {"1,ann,sales", "1,ann,sales", "2,ann,sales"}},
       {"dept", kDept, {"sales,2", "sales,2", "sales,4"}}},
      // A source the query names is missing: an error with its place.
      {{"emp", kEmp, {"1,ann,sales"}}, {"depts", kDept, {"sales,2"}}},
      // Columns the project names are missing.
      {{"emp", {{"id", "int"}, {"dept", "text"}}, {"1,sales"}}, {"dept", kDept, {"sales,2"}}},
  };
  const std::string text = "project(join(select(emp,EQ(dept,sales)),dept),name,floor)";
  const ParsedQuery query(text);
  std::ostringstream diagnostics;
  Session session(RunSettings{}, diagnostics);
  for (std::size_t c = 0; c < catalogs.size(); ++c) {
    std::string input = inputText(text, catalogs[c]);
    Printed expected = runProgram(input);
    ASSERT_NE(expected.standardOutput.empty(), expected.diagnostics.empty()) << "catalog " << c;
    // Twice over catalogs of the same tables: the first run leaves them as they were.
    MemoryTables memory = memoryTables(catalogs[c]);
    for (int time = 0; time < 2; ++time) {
      TableCatalog catalog = memory.catalog();
      Printed got = runSession(session, query, catalog);
      EXPECT_EQ(got.standardOutput, expected.standardOutput) << "catalog " << c;
      EXPECT_EQ(got.diagnostics, expected.diagnostics) << "catalog " << c;
    }
    // The input text read in memory gives the same query and tables.
    TableCatalog read;
    const ParsedQuery readQuery(session.readInput(input, read));
    session.checkInput(read);
    EXPECT_EQ(readQuery.text, text);
    Printed got = runSession(session, readQuery, read);
    EXPECT_EQ(got.standardOutput, expected.standardOutput) << "catalog " << c;
    EXPECT_EQ(got.diagnostics, expected.diagnostics) << "catalog " << c;
  }
  EXPECT_EQ(diagnostics.str(), "");
}

TEST(SessionTest, AProblemNamesItsPlaceInTheQuery) {
  const ParsedQuery query("union(emp,select(emp,EQ(dept,x)) tail");
  MemoryTables memory = memoryTables({{"emp", kEmp, {"1,ann,sales"}}});
  std::ostringstream diagnostics;
  Session session(RunSettings{}, diagnostics);
  TableCatalog catalog = memory.catalog();
  RunOutcome outcome = session.run(query, catalog);
  ASSERT_TRUE(outcome.problem);
  EXPECT_NE(outcome.problem->message.find("never closed"), std::string::npos)
      << outcome.problem->message;
  EXPECT_EQ(outcome.problem->position, 0u);  // the union that is never closed
  EXPECT_FALSE(outcome.succeeded());
}

// Records what it hears.
class HeardCalls : public CallObserver {
 public:
  void callStarts(const OperatorCall& call, const std::vector<SourceRows>&) override {
    started.emplace_back(call.keyword());
  }
  void callReturned(const ReturnedCall& call) override {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", call.milliseconds);
    times.emplace_back(time);
    rows.push_back(call.rows);
  }
  std::vector<std::string> started;
  std::vector<std::string> times;
  std::vector<std::size_t> rows;
};

TEST(SessionTest, TheTraceAndAnObserverHearTheSameCalls) {
  HeardCalls heard;
  RunSettings settings;
  settings.trace = TraceMode::kCalls;
  settings.observer = &heard;
  std::ostringstream trace;
  Session session(settings, trace);
  MemoryTables memory = memoryTables({{"emp", kEmp, {"1,ann,sales", "2,bob,it"}}});
  TableCatalog catalog = memory.catalog();
  RunOutcome outcome =
      session.run(ParsedQuery("project(select(emp,EQ(dept,sales)),name)"), catalog);
  ASSERT_TRUE(outcome.succeeded());
  EXPECT_EQ(heard.started, (std::vector<std::string>{"select", "project"}));
  EXPECT_EQ(heard.rows, (std::vector<std::size_t>{1, 1}));
  // Each trace line ends with the time the observer was handed.
  std::istringstream lines(trace.str());
  std::string line;
  std::size_t count = 0;
  for (; std::getline(lines, line); ++count) {
    ASSERT_LT(count, heard.times.size()) << trace.str();
    EXPECT_TRUE(line.ends_with("  " + heard.times[count])) << line;
  }
  EXPECT_EQ(count, 2u) << trace.str();
  EXPECT_NE(trace.str().find("tabl_1 = select(emp,EQ(dept,sales))  2 rows -> 1 row  "),
            std::string::npos)
      << trace.str();
}

}  // namespace
