// relalg-check run in-process on the example pairs in tests/check/cases (an answer, a query and
// what is known of them in meta.json), its counterexamples re-checked by the plain model, and its
// command line and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_command_line.h"
#include "check/check_run.h"
#include "check/hints.h"
#include "check/value_domain.h"
#include "model/model.h"
#include "read_file.h"
#include "sql/program_run.h"

namespace relalg {
namespace {

namespace fs = std::filesystem;

// One folder for each case, and its name is the test parameter. The tests read answer.txt,
// query.txt and meta.json from it; both text files hold a query, an empty line and then the
// tables.
const fs::path kCases = fs::path(RELALG_TEST_DATA) / "check" / "cases";

// What meta.json states about a pair. The two row counts serve as upper bounds for the
// counterexample's size, so a pair expected to differ needs a number for the mode being checked:
// against -1 even a counterexample without rows would exceed the bound.
struct CaseFacts {
  std::string expected;
  int minRows = -1;        // -1 for null
  int minRowsWithin = -1;  // -1 for null
  // Whether the given tables, taken whole, tell the two queries apart. When false, a run limited
  // to those tables may still differ on a part of them.
  bool givenSeparates = false;
};

// The value of `key` in the flat meta.json, as its text ("differs", "3", "null", "true").
std::string metaValue(const std::string& json, const std::string& key) {
  // The closing quote is part of the search, so "min_rows" does not stop at "min_rows_within". The
  // first match in the text wins, which for a report on several query files means the first
  // object.
  std::size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return {};
  at = json.find(':', at) + 1;
  while (json[at] == ' ') ++at;
  // A quoted value runs through its closing quote and must hold no escaped quote; an unquoted one
  // ends before a comma, line end or brace. For "differs" the cut takes 9 characters, and dropping
  // both quotes leaves 7.
  std::size_t end = json[at] == '"' ? json.find('"', at + 1) + 1 : json.find_first_of(",\n}", at);
  std::string value = json.substr(at, end - at);
  if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// Reads the facts by key, in whatever order the file lists them. Both row counts must be present,
// as a number or null: an absent key gives empty text, on which std::stoi throws. An absent
// given_separates reads as false.
CaseFacts readFacts(const fs::path& folder) {
  std::string json = readFile(folder / "meta.json");
  CaseFacts facts;
  facts.expected = metaValue(json, "expected");
  std::string rows = metaValue(json, "min_rows");
  std::string within = metaValue(json, "min_rows_within");
  facts.minRows = rows == "null" ? -1 : std::stoi(rows);
  facts.minRowsWithin = within == "null" ? -1 : std::stoi(within);
  facts.givenSeparates = metaValue(json, "given_separates") == "true";
  return facts;
}

// The query of an input file text, and the rest after its first empty line.
std::pair<std::string, std::string> splitInput(const std::string& text) {
  // The query loses its line end when tables follow: "q\n\nT(a int)\n1\n" gives "q" and "T(a
  // int)\n1\n". Without an empty line the whole text is the query and the table part is empty.
  std::size_t gap = text.find("\n\n");
  return {text.substr(0, gap), gap == std::string::npos ? "" : text.substr(gap + 2)};
}

// The tables of an input text's table part: each a schema line and its rows.
using TableBlocks = std::vector<std::pair<std::string, std::vector<std::string>>>;
TableBlocks readBlocks(const std::string& tables) {
  TableBlocks blocks;
  std::istringstream in(tables);
  std::string line;
  // Set at the start and after an empty line, it makes the next filled line a schema. Several
  // empty lines in a row therefore count as one, and a schema with nothing below it stays as a
  // table without rows.
  bool next = true;
  while (std::getline(in, line)) {
    if (line.empty()) {
      next = true;
    } else if (next) {
      blocks.push_back({line, {}});
      next = false;
    } else {
      blocks.back().second.push_back(line);
    }
  }
  return blocks;
}

// The reverse of readBlocks, used to hand changed tables back to the model.
std::string writeBlocks(const TableBlocks& blocks) {
  std::string text;
  for (const auto& [schema, rows] : blocks) {
    text += schema + "\n";
    for (const std::string& row : rows) text += row + "\n";
    // Ends the table; without it the next schema line would be read as one more row of this table.
    text += "\n";
  }
  return text;
}

// The result rows the plain model gives for `query` over `tables`: the standard output without
// its header line, whose derived name never matters. Empty optional when the run fails.
std::optional<std::string> modelRows(const std::string& query, const std::string& tables) {
  ModelRun run = runModel(query + "\n\n" + tables);
  if (!run.modelled || run.status != 0) return std::nullopt;
  // Cuts after the first line end. Output without one is kept whole, because npos + 1 wraps round
  // to 0.
  return run.standardOutput.substr(run.standardOutput.find('\n') + 1);
}

// True only when both queries run and their row texts differ, order included. False thus covers
// equal results as well as a failed run of either query, which matters to callers that expect
// false.
bool modelSeparates(const std::string& answer, const std::string& query,
                    const std::string& tables) {
  std::optional<std::string> first = modelRows(answer, tables);
  std::optional<std::string> second = modelRows(query, tables);
  return first && second && *first != *second;
}

struct CheckRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the checker inside the test process with both output streams captured, so a test can
// compare the status, the report and the error text of one run.
CheckRun check(const CheckOptions& options, const CheckTuning& tuning = {}) {
  std::ostringstream out, err;
  int status = runRelalgCheck(options, out, err, tuning);
  return {status, out.str(), err.str()};
}

// Needs a run in the json format, and gives the verdict of the first query file when several were
// checked.
std::string verdictOf(const CheckRun& run) {
  return metaValue(run.out, "verdict");
}

// Checks the counterexample file of a `differs` verdict: the plain model tells the two queries
// apart on it, and on none of its parts one row smaller; it has at most `maxRows` rows, and when
// `given` is set every row is one of the given rows.
void expectMinimalCounterexample(const std::string& answerQuery, const fs::path& file, int maxRows,
                                 const TableBlocks* given) {
  // The counterexample file is itself an input text, with the checked query on top, so the query
  // compared here is the one the checker wrote and not the one in the case folder.
  auto [query, tables] = splitInput(readFile(file));
  TableBlocks blocks = readBlocks(tables);
  EXPECT_TRUE(modelSeparates(answerQuery, query, tables)) << tables;
  int rows = 0;
  for (std::size_t t = 0; t < blocks.size(); ++t) {
    for (std::size_t r = 0; r < blocks[t].second.size(); ++r) {
      ++rows;
      // Each trial starts from a fresh copy, so exactly one row is gone. Three rows mean three
      // smaller databases and, at two model runs each, six runs on top of the two for the whole.
      TableBlocks smaller = blocks;
      smaller[t].second.erase(smaller[t].second.begin() + static_cast<std::ptrdiff_t>(r));
      EXPECT_FALSE(modelSeparates(answerQuery, query, writeBlocks(smaller)))
          << "row " << blocks[t].second[r] << " can be removed from\n"
          << tables;
      if (given != nullptr) {
        // Tables are matched by position, so the counterexample has to list its tables in the
        // order of the given ones, including those left without rows. Rows are compared as text.
        const auto& givenRows = (*given)[t].second;
        EXPECT_NE(std::find(givenRows.begin(), givenRows.end(), blocks[t].second[r]),
                  givenRows.end())
            << blocks[t].second[r] << " is not a given row";
      }
    }
  }
  // Removing single rows shows only that no one row is spare; a quite different database could
  // still be smaller. The known minimum covers that.
  EXPECT_LE(rows, maxRows) << tables;
}

class ExamplePairs : public ::testing::TestWithParam<std::string> {};

// Checks each pair twice, once over any database and once over parts of the given tables, and
// derives from the facts which verdict, exit status and counterexample are due.
TEST_P(ExamplePairs, VerdictAndCounterexample) {
  const fs::path folder = kCases / GetParam();
  const CaseFacts facts = readFacts(folder);
  const std::string answerQuery = splitInput(readFile(folder / "answer.txt")).first;
  const TableBlocks given = readBlocks(splitInput(readFile(folder / "answer.txt")).second);
  // The case name keeps the files of different cases apart, also when tests run side by side.
  const fs::path file = fs::path(::testing::TempDir()) / ("check_" + GetParam() + ".txt");

  CheckOptions options;
  options.format = ReportFormat::kJson;
  options.answer = (folder / "answer.txt").string();
  options.queries = {(folder / "query.txt").string()};
  options.counterexampleFile = file.string();
  for (bool fromTables : {false, true}) {
    SCOPED_TRACE(fromTables ? "--from-tables" : "any database");
    // A file left by the round before or by an earlier run would break the check that none is
    // written, or be taken for this run's counterexample.
    fs::remove(file);
    options.fromTables = fromTables;
    CheckRun run = check(options);
    EXPECT_EQ(run.err, "");
    if (facts.expected == "equivalent") {
      EXPECT_EQ(run.status, 0);
      // Both verdicts fit an equivalent pair: one claims a proof, the other only that the search
      // ended without a counterexample.
      EXPECT_TRUE(verdictOf(run) == "equivalent" || verdictOf(run) == "no-difference-found")
          << run.out;
      EXPECT_FALSE(fs::exists(file));
    } else if (facts.expected == "columns-differ") {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(verdictOf(run), "columns-differ");
    } else if (!fromTables || facts.givenSeparates) {
      // An assertion that ends the test, since the counterexample file read next is expected only
      // with this verdict.
      ASSERT_EQ(verdictOf(run), "differs") << run.out;
      EXPECT_EQ(run.status, 1);
      expectMinimalCounterexample(answerQuery, file,
                                  fromTables ? facts.minRowsWithin : facts.minRows,
                                  fromTables ? &given : nullptr);
    } else if (verdictOf(run) == "differs") {
      // A part of the given rows may tell the two apart where all of them do not.
      EXPECT_EQ(run.status, 1);
      // No minimum is known for this situation, so the size is left open; the counterexample must
      // still have no spare row and use given rows only.
      expectMinimalCounterexample(answerQuery, file, std::numeric_limits<int>::max(), &given);
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(verdictOf(run), "no-difference-found");
      // A search at position 0 that returns 0 is a prefix test: the report must say that the
      // search covered the given tables, whatever follows.
      EXPECT_EQ(metaValue(run.out, "searched").rfind("the given tables", 0), 0u);
    }
  }
}

// Directory order is unspecified, so the names are sorted to keep the test order stable. Each
// entry of the folder becomes a case, so nothing but case folders belongs there.
std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExamplePairs, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "ex-01-product" becomes "ex_01_product". Two folders that
                           // differ only in "-" against "_" would collide.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The strings of the json "hints" array.
std::vector<std::string> hintsOf(const std::string& json) {
  // Reads the first hints array of the report. A report without one gives the same empty list as
  // an empty array.
  std::vector<std::string> hints;
  std::size_t at = json.find("\"hints\": [");
  if (at == std::string::npos) return hints;
  // Steps over the 10 characters of the text just found, to the first one inside the bracket.
  at += 10;
  while (json[at] != ']') {
    if (json[at] != '"') {
      ++at;
      continue;
    }
    std::string hint;
    for (++at; json[at] != '"'; ++at) {
      // Drops the backslash and keeps the character after it, which is right for escaped quotes
      // and backslashes but not for escapes such as \n.
      if (json[at] == '\\') ++at;
      hint += json[at];
    }
    hints.push_back(hint);
    // Moves past the closing quote, which the outer loop would otherwise take for the start of
    // another hint.
    ++at;
  }
  return hints;
}

// Pairs that one edit repairs, and the edited query that must be among their hints.
const std::map<std::string, std::string> kRepairs = {
    {"ex-03-comparison", "project(select(books,LT(year,1970)),title)"},
    {"ex-04-and-or", "select(members,AND(EQ(city,paris),GT(born,1989)))"},
    {"ex-08-minus-swapped", "minus(project(books,isbn),project(loans,isbn))"},
    {"ex-09-literal", "project(select(members,GTE(born,2000)),mname)"},
    {"ex-11-extra-select", "project(join(members,loans),mname)"},
    {"ex-12-double-minus",
     "minus(project(members,mid),minus(project(members,mid),project(loans,mid)))"},
    {"ex-13-column-compare",
     "project(select(join(join(members,loans),books),LT(year,born)),title)"},
};

// Every hint agrees with the answer, by the plain model, on the counterexample and on random
// parts of the given tables; the pairs that one edit repairs get that edit; --no-hints shows none.
TEST_P(ExamplePairs, HintsAgreeWithTheAnswer) {
  const fs::path folder = kCases / GetParam();
  const auto [answerQuery, givenTables] = splitInput(readFile(folder / "answer.txt"));
  const TableBlocks given = readBlocks(givenTables);
  const fs::path file = fs::path(::testing::TempDir()) / ("hints_" + GetParam() + ".txt");
  fs::remove(file);
  CheckOptions options;
  options.format = ReportFormat::kJson;
  options.answer = (folder / "answer.txt").string();
  options.queries = {(folder / "query.txt").string()};
  options.counterexampleFile = file.string();
  CheckTuning tuning;
  tuning.hintSeconds = 1e9;  // the hints found must not depend on the machine's speed
  CheckRun run = check(options, tuning);
  const std::vector<std::string> hints = hintsOf(run.out);
  // Hints belong to a differs verdict alone. Leaving here also keeps the code below from reading a
  // counterexample file that was not written.
  if (verdictOf(run) != "differs") {
    EXPECT_TRUE(hints.empty()) << run.out;
    return;
  }
  // Only the tables are kept: each hint takes the place of the query in that file.
  const std::string counterexample = splitInput(readFile(file)).second;
  // A fixed seed, so a failing part of the tables comes up again on the next run.
  std::mt19937 random(7);
  for (const std::string& hint : hints) {
    SCOPED_TRACE(hint);
    EXPECT_FALSE(modelSeparates(answerQuery, hint, counterexample)) << counterexample;
    for (int trial = 0; trial < 40; ++trial) {
      TableBlocks part = given;
      for (auto& [schema, rows] : part) {
        std::shuffle(rows.begin(), rows.end(), random);
        // Shuffling and then cutting to 0, 1 or 2 rows picks a random small part of each table;
        // empty tables are wanted too, since minus and join behave differently on them.
        rows.resize(std::min<std::size_t>(rows.size(), random() % 3));
      }
      EXPECT_FALSE(modelSeparates(answerQuery, hint, writeBlocks(part))) << writeBlocks(part);
    }
  }
  if (auto repair = kRepairs.find(GetParam()); repair != kRepairs.end()) {
    EXPECT_NE(std::find(hints.begin(), hints.end(), repair->second), hints.end()) << run.out;
  }

  // The second run differs in leaving out hints, and it needs no counterexample file. It keeps the
  // default tuning, as no hint search result is compared.
  options.hints = false;
  options.counterexampleFile.reset();
  EXPECT_EQ(hintsOf(check(options).out), std::vector<std::string>{});
}

TEST(CheckReport, HintsShowTheEditedQueryWithACaret) {
  const fs::path folder = kCases / "ex-03-comparison";
  CheckOptions options;
  options.answer = (folder / "answer.txt").string();
  options.queries = {(folder / "query.txt").string()};
  // The caret belongs under LT: two columns of indent, then 21 characters for "project(",
  // "select(" and "books,", which are 8, 7 and 6 long.
  const std::string shown =
      "\n  project(select(books,LT(year,1970)),title)\n" + std::string(2 + 21, ' ') + "^\n";
  EXPECT_NE(check(options).out.find(shown), std::string::npos);
  options.hints = false;
  EXPECT_EQ(check(options).out.find("Hints"), std::string::npos);
}

// Each exercise's submissions get the verdicts its file "verdicts" names, and every differs
// verdict's counterexample tells the two apart by the plain model.
TEST(Exercises, SubmissionsGetTheirVerdicts) {
  const fs::path exercises = fs::path(RELALG_TEST_DATA) / ".." / "examples" / "exercises";
  // Stops with a readable message; the directory iterator below would throw on a folder that does
  // not exist.
  ASSERT_TRUE(fs::is_directory(exercises)) << exercises;
  for (const auto& entry : fs::directory_iterator(exercises)) {
    if (!entry.is_directory()) continue;
    const fs::path folder = entry.path();
    const std::string answerQuery = splitInput(readFile(folder / "answer.txt")).first;
    std::istringstream expected(readFile(folder / "verdicts"));
    // The file holds pairs of a file name and a verdict parted by white space, so names cannot
    // contain spaces. The loop ends at the first incomplete pair.
    for (std::string file, verdict; expected >> file >> verdict;) {
      SCOPED_TRACE((folder / file).string());
      const fs::path counterexample = fs::path(::testing::TempDir()) / "exercise.txt";
      // All submissions share this one file name, so the previous counterexample has to go before
      // the next check.
      fs::remove(counterexample);
      CheckOptions options;
      options.format = ReportFormat::kJson;
      options.answer = (folder / "answer.txt").string();
      options.queries = {(folder / file).string()};
      options.counterexampleFile = counterexample.string();
      CheckRun run = check(options);
      EXPECT_EQ(verdictOf(run), verdict) << run.out << run.err;
      if (verdict == "differs")
        expectMinimalCounterexample(answerQuery, counterexample, std::numeric_limits<int>::max(),
                                    nullptr);
    }
  }
}

// Edits are spliced where the trees say, spaces and inner calls kept as written; edits that are
// not single edits of the list never appear.
TEST(SingleEdits, SplicedAtTheTreesPositions) {
  // Both lists are samples: edits named in neither are accepted.
  struct Case {
    std::string query;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"minus(project(loans,isbn), books)", {"minus(books, project(loans,isbn))"}, {}},
      {"select(T, NOT(EQ(a,z)))",
       {"select(T, EQ(a,z))", "select(T, NOT(NEQ(a,z)))", "select(T, NOT(EQ(a,7)))", "T"},
       {"select(T, NOT(NOT(EQ(a,z))))", "select(T, NOT(EQ(7,z)))"}},
      {"project(select(T,AND(LT(a,5),  GT(b,c))),a,b)",
       {"project(T,a,b)", "project(select(T,AND(LT(a,5),  GT(b,c))),b)",
        "project(select(T,AND(LT(a,5),  GT(b,c))),a)",
        "project(select(T,AND(LT(a,5),  GT(b,c))),a,b,x)",
        "project(select(T,OR(LT(a,5),  GT(b,c))),a,b)",
        "project(select(T,AND(LTE(a,5),  GT(b,c))),a,b)",
        "project(select(T,AND(LT(a,5),  GTE(b,c))),a,b)",
        "project(select(T,AND(LT(a,7),  GT(b,c))),a,b)",
        "project(select(T,NOT(AND(LT(a,5),  GT(b,c)))),a,b)",
        "project(select(T,AND(LT(a,5),  NOT(GT(b,c)))),a,b)"},
       {"project(select(T,AND(LT(a,5),  GT(b,7))),a,b)"}},
  };
  // The sets differ on purpose. In the cases x may join a projection, while the literal 7 replaces
  // 5 or z but not the columns a or c.
  EditValues values;
  values.columns = {"a", "b", "c"};
  values.projectable = {"a", "x"};
  values.literals = {"7"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const ParsedQuery query(c.query);
    std::vector<std::string> edited;
    int cost = 0;
    for (const QueryEdit& edit : singleEdits(query, values)) {
      // An edit's positions refer to the text that was parsed, so it must be applied to that same
      // string.
      edited.push_back(edit.applyTo(c.query));
      // Costs may repeat but not fall along the list; starting from 0 also rules out a negative
      // first cost.
      EXPECT_GE(edit.cost, cost) << "cheapest first";
      cost = edit.cost;
    }
    for (const std::string& text : c.present)
      EXPECT_NE(std::find(edited.begin(), edited.end(), text), edited.end()) << text;
    for (const std::string& text : c.absent)
      EXPECT_EQ(std::find(edited.begin(), edited.end(), text), edited.end()) << text;
  }
}

TEST(CheckCommandLine, UsageErrorsGiveStatusTwoAndTheUsage) {
  RunFolder folder("relalg-check-cli");
  const std::string usage = std::string(kCheckUsage) + "\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // None of the named files is created, so these errors have to be found before any file is read.
  // An empty value after "=" counts as no value.
  const Case cases[] = {
      {{}, "no answer file"},
      {{"answer.txt"}, "no query file to check"},
      {{"--fast", "a", "q"}, "unknown option \"--fast\""},
      {{"--format", "xml", "a", "q"}, "unknown format \"xml\"; choose text, json or csv"},
      {{"a", "q", "--format"}, "--format needs a value"},
      {{"--counterexample=", "a", "q"}, "--counterexample needs a file name"},
      {{"--counterexample", "cx.txt", "a", "q1", "q2"},
       "--counterexample takes one query file, not 2"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{RELALG_CHECK_BINARY};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = runProgram(arguments, folder.path());
    EXPECT_EQ(run.status, 2) << c.error;
    // Compared whole, so nothing may stand before the error line, between it and the usage, or
    // after.
    EXPECT_EQ(run.err, "relalg-check: error: " + c.error + "\n" + usage);
    EXPECT_EQ(run.out, "");
  }
  ProgramRun help = runProgram({RELALG_CHECK_BINARY, "--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
  ProgramRun version = runProgram({RELALG_CHECK_BINARY, "--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("relalg-check ", 0), 0u) << version.out;
}

TEST(CheckCommandLine, ReadsOptionsAnywhere) {
  // Options are mixed in between the file names; after "--" even a name starting with dashes is a
  // file. The first file is the answer, the others are queries.
  const char* argv[] = {"relalg-check", "a.txt",         "--format=csv", "--no-hints",
                        "q1.txt",       "--from-tables", "--",           "--q2.txt"};
  ParsedCheckCommandLine parsed = parseCheckCommandLine(8, argv);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.format, ReportFormat::kCsv);
  EXPECT_TRUE(parsed.options.fromTables);
  EXPECT_FALSE(parsed.options.hints);
  EXPECT_EQ(parsed.options.answer, "a.txt");
  EXPECT_EQ(parsed.options.queries, (std::vector<std::string>{"q1.txt", "--q2.txt"}));
  // Asking for help wins over the lack of a query file, which would otherwise be an error.
  const char* help[] = {"relalg-check", "a.txt", "--help"};
  EXPECT_TRUE(parseCheckCommandLine(3, help).help);
  const char* version[] = {"relalg-check", "--version"};
  EXPECT_TRUE(parseCheckCommandLine(2, version).version);
}

TEST(CheckErrors, NameTheFile) {
  const fs::path folder = kCases / "ex-01-product";
  const fs::path broken = fs::path(::testing::TempDir()) / "check_broken_query.txt";
  {
    // The inner block closes the stream, so the text is on disk before the checker opens the file.
    std::ofstream out(broken);
    out << "project(memberz,mname)\n";
  }
  CheckOptions options;
  options.answer = (folder / "answer.txt").string();
  // The broken file comes first, so the report on the second shows that checking went on after the
  // error.
  options.queries = {broken.string(), (folder / "query.txt").string()};
  CheckRun run = check(options);
  // The error decides the exit status, although the other query differs and would give 1 by
  // itself.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("relalg-check: error: in \"" + broken.string() + "\": ", 0), 0u)
      << run.err;
  // The caret marks the start of the project call, at offset 0, not the unknown table name inside
  // it.
  EXPECT_NE(run.err.find("\n  project(memberz,mname)\n  ^\n"), std::string::npos) << run.err;
  // The other query file is still checked.
  EXPECT_NE(run.out.find("query.txt: differs"), std::string::npos) << run.out;

  options.answer = (folder / "no-such-answer.txt").string();
  run = check(options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("relalg-check: error: cannot read input file \"", 0), 0u) << run.err;
  // Without an answer there is nothing to compare with, so no query file gets a report line.
  EXPECT_EQ(run.out, "");
}

TEST(CheckReport, OneLineOrObjectAQueryFile) {
  const fs::path folder = kCases / "ex-01-product";
  CheckOptions options;
  options.answer = (folder / "answer.txt").string();
  // The student's query, and the answer checked against itself.
  options.queries = {(folder / "query.txt").string(), (folder / "answer.txt").string()};
  options.format = ReportFormat::kCsv;
  CheckRun run = check(options);
  // One differing query is enough for status 1, even though the other one is equivalent.
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "file,verdict,rows,seconds,searched");
  // The match stops before the seconds, which change from run to run. The rows field holds 2 here
  // and is empty for the equivalent query.
  EXPECT_EQ(lines[1].rfind(options.queries[0] + ",differs,2,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(options.queries[1] + ",equivalent,,", 0), 0u) << lines[2];

  options.format = ReportFormat::kJson;
  run = check(options);
  const std::string first = run.out.substr(0, run.out.find('\n') + 1);
  EXPECT_EQ(first.rfind("{\"file\": \"" + options.queries[0] +
                            "\", \"verdict\": \"differs\", \"rows\": [{\"table\": ",
                        0),
            0u)
      << first;
  EXPECT_NE(first.find("}], \"seconds\": "), std::string::npos) << first;
  EXPECT_NE(first.find(", \"searched\": null, \"hints\": ["), std::string::npos) << first;
  // The time is read back from the output and put into the expected text, so everything else in
  // this line is compared exactly, up to the end of the output.
  EXPECT_EQ(run.out.substr(first.size()),
            "{\"file\": \"" + options.queries[1] +
                "\", \"verdict\": \"equivalent\", \"rows\": null, \"seconds\": " +
                metaValue(run.out.substr(first.size()), "seconds") +
                ", \"searched\": null, \"hints\": []}\n");

  options.format = ReportFormat::kText;
  // Leaves only the student's query, so the parts sought below cannot come from the answer checked
  // against itself.
  options.queries.pop_back();
  run = check(options);
  // The tables, both results side by side, and each query's calls with their tables: a member
  // and a loan of another member.
  for (const char* part : {"Tables:\n  members(mid text,mname text,city text,born int)\n",
                           "\n  loans(mid text,isbn text,day date)\n",
                           "\n  (mname text)    (mname text)\n", "\n  (no rows)       ",
                           "\nThe answer's calls:\ntabl_1 = join(members,loans)  1 join 1 row "
                           "-> 0 rows",
                           "\ntabl_1 = product(members,loans)  1 x 1 row -> 1 row"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\nin\n" << run.out;
}

TEST(ValueDomain, NeighboursInByteOrder) {
  // Digits borrow as in a number, so 2000 gives 1999, while a date may turn into a day that does
  // not exist, such as 2024-02-00. "~" is the last printable ASCII character, so the upper
  // neighbour of "a~" is made longer instead.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"1970", {"1969", "1971"}},
      {"2000", {"1999", "2001"}},
      {"2024-02-01", {"2024-02-00", "2024-02-02"}},
      {"paris", {"parir", "parit"}},
      {"a~", {"a}", "a~0"}},
  };
  for (const auto& [value, expected] : cases) {
    std::vector<std::string> neighbours = byteOrderNeighbours(value);
    EXPECT_EQ(neighbours, expected) << value;
    // Ends the test before front and back are used on a list that could be empty.
    ASSERT_EQ(neighbours.size(), 2u);
    // Checks the order by std::string's own byte comparison, independently of the values expected
    // above.
    EXPECT_LT(neighbours.front(), value);
    EXPECT_GT(neighbours.back(), value);
  }
}

}  // namespace
}  // namespace relalg
