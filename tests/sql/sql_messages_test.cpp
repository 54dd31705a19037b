// relalg-sql tells what relalg tells: on every end-to-end fixture with a query error or a
// warning, both programs run on the fixture's input (with its environment), and their diagnostics
// must be the same lines, caret lines included, apart from the program's name.
//
// Where relalg-sql refuses what SQL cannot hold as relalg means it (a table without columns, rows
// whose number of values differs from their table's columns, a union of tables of different
// widths), the fixture is listed below with its reason: up to its refusal, relalg-sql's
// diagnostics are relalg's first lines. Fixtures that test the command line, the files (their
// own arguments, links, permissions, extra files) or the trace, which relalg-sql does not have,
// are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/run_folder.h"
#include "sql/program_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(RELALG_TEST_DATA) / "e2e" / "cases";

// The fixtures on which relalg-sql refuses the input, and why.
const std::map<std::string, std::string>& refusals() {
  static const std::map<std::string, std::string> kRefusals = {
      {"op-derived-no-columns", "a table without columns"},
      {"spine-schema-no-columns", "a table without columns"},
      {"op-intersect-other-shape", "a row with more values than columns"},
      {"op-join-wide-row", "a row with more values than columns"},
      {"op-minus-other-shape", "a row with more values than columns"},
      {"warn-input-tables", "a row with more values than columns"},
      {"op-join-no-shared-is-product", "a row with fewer values than columns"},
      {"op-product-prefix-rows", "a row with fewer values than columns"},
      {"op-error-select-short-row", "a row with fewer values than columns"},
      {"op-error-join-short-row", "a row with fewer values than columns"},
      {"op-error-join-short-row-other-side-empty", "a row with fewer values than columns"},
      {"op-error-project-short-row", "a union of tables of different widths"},
      {"warn-union-minus-widths", "a union of tables of different widths"},
  };
  return kRefusals;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// relalg-sql's diagnostics as relalg writes them.
std::string asRelalg(const std::string& sqlError) {
  std::string text;
  for (const std::string& line : lines(sqlError)) {
    const std::string prefix = "relalg-sql: ";
    text += (line.rfind(prefix, 0) == 0 ? "relalg: " + line.substr(prefix.size()) : line) + "\n";
  }
  return text;
}

bool hasQueryMessage(const fs::path& folder) {
  std::string status =
      fs::exists(folder / "expected_status") ? readFile(folder / "expected_status") : "0";
  std::string err =
      fs::exists(folder / "expected_stderr") ? readFile(folder / "expected_stderr") : "";
  return err.find("relalg: warning: ") != std::string::npos ||
         (status.rfind("1", 0) == 0 && err.find("relalg: error: ") != std::string::npos);
}

std::vector<std::string> comparedCases() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCases)) {
    const fs::path& folder = entry.path();
    bool ownFiles = fs::exists(folder / "args") || fs::exists(folder / "links") ||
                    fs::exists(folder / "input_mode") || fs::exists(folder / "extra");
    bool traced = fs::exists(folder / "env") &&
                  readFile(folder / "env").find("RELALG_TRACE") != std::string::npos;
    if (!ownFiles && !traced && fs::exists(folder / "input.txt") && hasQueryMessage(folder))
      names.push_back(folder.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Both programs run with the fixture's variables alone among the RELALG_ ones.
std::vector<std::string> withEnvironment(const fs::path& folder, std::vector<std::string> command) {
  std::vector<std::string> arguments = {"env"};
  for (const char* name : {"RELALG_WARNINGS", "RELALG_TRACE", "RELALG_TUNING"}) {
    arguments.push_back("-u");
    arguments.push_back(name);
  }
  if (fs::exists(folder / "env"))
    for (const std::string& variable : lines(readFile(folder / "env")))
      if (!variable.empty()) arguments.push_back(variable);
  arguments.insert(arguments.end(), command.begin(), command.end());
  return arguments;
}

class SqlMessagesTest : public testing::TestWithParam<std::string> {};

TEST_P(SqlMessagesTest, AreRelalgsOwn) {
  const fs::path folder = kCases / GetParam();
  RunFolder run("relalg-sql-messages");
  fs::copy_file(folder / "input.txt", run.path() / "in.txt");
  const std::string input = (run.path() / "in.txt").string();
  ProgramRun relalg =
      runProgram(withEnvironment(folder, {RELALG_BINARY, input, (run.path() / "out.txt").string()}),
                 run.path());
  ProgramRun sql = runProgram(withEnvironment(folder, {RELALG_SQL_BINARY, input}), run.path());
  ASSERT_FALSE(relalg.err.empty()) << "the fixture's run gave no diagnostic";
  std::string told = asRelalg(sql.err);

  auto refusal = refusals().find(GetParam());
  if (refusal == refusals().end()) {
    EXPECT_EQ(told, relalg.err);
    EXPECT_EQ(sql.status, relalg.status);
    return;
  }
  SCOPED_TRACE("relalg-sql refuses " + refusal->second);
  EXPECT_EQ(sql.status, 1);
  // Its last error line, and the query lines after it, are its refusal.
  std::vector<std::string> sqlLines = lines(told), relalgLines = lines(relalg.err);
  auto last = std::find_if(sqlLines.rbegin(), sqlLines.rend(), [](const std::string& line) {
    return line.rfind("relalg: error: ", 0) == 0;
  });
  ASSERT_NE(last, sqlLines.rend()) << told;
  sqlLines.erase(std::prev(last.base()), sqlLines.end());
  ASSERT_LE(sqlLines.size(), relalgLines.size()) << told;
  EXPECT_TRUE(std::equal(sqlLines.begin(), sqlLines.end(), relalgLines.begin()))
      << "relalg-sql:\n"
      << told << "relalg:\n"
      << relalg.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SqlMessagesTest, testing::ValuesIn(comparedCases()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The list of refusals names only fixtures that are compared.
TEST(SqlMessagesTest, RefusalsNameComparedFixtures) {
  std::vector<std::string> compared = comparedCases();
  for (const auto& [name, reason] : refusals())
    EXPECT_NE(std::find(compared.begin(), compared.end(), name), compared.end()) << name;
}

}  // namespace
