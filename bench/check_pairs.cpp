// Whole runs of relalg-check (answer and query read from their files, searched, shrunk,
// verified, reported) over the example pairs, timed in-process:
//
//   check_pairs [CASES [SCRATCH]]   CASES: tests/check/cases; SCRATCH: a folder it may fill
//
// Three sets: the pairs as they are; the same queries over a given instance of 5,000 rows a table
// (seeded, the same every run), each set with and without --from-tables; and a class of 300
// submissions of one exercise checked in one run. Prints the median, the 95th percentile and the
// largest time a pair of each set, and the class's total.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_command_line.h"
#include "check/check_run.h"

using namespace relalg;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string queryOf(const fs::path& file) {
  std::string text = readText(file);
  return text.substr(0, text.find("\n\n"));
}

// One whole run; returns its seconds, and its exit status in `status`.
double timedRun(const CheckOptions& options, int& status) {
  std::ostringstream out, err;
  Clock::time_point start = Clock::now();
  status = runRelalgCheck(options, out, err);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void summary(const std::string& name, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  auto at = [&](double q) {
    return seconds[std::min(seconds.size() - 1,
                            static_cast<std::size_t>(q * static_cast<double>(seconds.size())))];
  };
  std::printf("%-34s %3zu runs  median %7.3f s  95th %7.3f s  max %7.3f s\n", name.c_str(),
              seconds.size(), at(0.5), at(0.95), seconds.back());
}

// The library tables with `rows` rows each: members, books, authors and loans whose keys refer
// to each other, as in the example pairs.
std::string largeTables(std::size_t rows) {
  std::mt19937 random(5000);
  const char* cities[] = {"paris", "lyon", "nice", "lille"};
  const char* countries[] = {"usa", "uk", "poland", "france"};
  auto pick = [&](std::size_t n) { return random() % n; };
  auto key = [](char letter, std::size_t n) {
    std::string text = std::to_string(n);
    return std::string(1, letter) + std::string(5 - text.size(), '0') + text;
  };
  std::string text = "members(mid text,mname text,city text,born int)\n";
  for (std::size_t i = 0; i < rows; ++i)
    text += key('m', i) + ",name" + std::to_string(i) + "," + cities[pick(4)] + "," +
            std::to_string(1950 + pick(56)) + "\n";
  text += "\nbooks(isbn text,title text,author text,year int)\n";
  for (std::size_t i = 0; i < rows; ++i)
    text += key('b', i) + ",title" + std::to_string(i) + ",author" + std::to_string(pick(rows)) +
            "," + std::to_string(1800 + pick(221)) + "\n";
  text += "\nauthors(author text,country text)\n";
  for (std::size_t i = 0; i < rows; ++i)
    text += "author" + std::to_string(i) + "," + countries[pick(4)] + "\n";
  text += "\nloans(mid text,isbn text,day date)\n";
  for (std::size_t i = 0; i < rows; ++i)
    text += key('m', pick(rows)) + "," + key('b', pick(rows)) + ",2024-0" +
            std::to_string(1 + pick(3)) + "-" + std::to_string(10 + pick(19)) + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path cases = argc > 1 ? fs::path(argv[1]) : fs::path("tests/check/cases");
  const fs::path scratch =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "relalg_check_pairs";
  fs::create_directories(scratch);
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(cases)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  if (folders.empty()) {
    std::cerr << "check_pairs: no pairs in " << cases << "\n";
    return 2;
  }

  std::vector<double> small, within, large, largeWithin;
  const std::string tables = largeTables(5000);
  for (const fs::path& folder : folders) {
    CheckOptions options;
    options.format = ReportFormat::kJson;
    options.answer = (folder / "answer.txt").string();
    options.queries = {(folder / "query.txt").string()};
    int status = 0;
    small.push_back(timedRun(options, status));
    options.fromTables = true;
    within.push_back(timedRun(options, status));

    const fs::path answer = scratch / (folder.filename().string() + "-answer.txt");
    const fs::path query = scratch / (folder.filename().string() + "-query.txt");
    writeText(answer, queryOf(folder / "answer.txt") + "\n\n" + tables);
    writeText(query, queryOf(folder / "query.txt") + "\n\n");
    options.answer = answer.string();
    options.queries = {query.string()};
    options.fromTables = false;
    large.push_back(timedRun(options, status));
    options.fromTables = true;
    largeWithin.push_back(timedRun(options, status));
  }
  summary("pairs as given", small);
  summary("pairs, --from-tables", within);
  summary("pairs over 5,000 rows a table", large);
  summary("the same, --from-tables", largeWithin);

  // A class: 300 submissions of "members who borrowed a book", the answer's own query among
  // them, in ten forms.
  const std::vector<std::string> forms = {
      "project(join(members,loans),mname)",
      "project(product(members,loans),mname)",
      "project(join(loans,members),mname)",
      "project(join(members,select(loans,GTE(day,2024-01-01))),mname)",
      "project(join(members,project(loans,mid)),mname)",
      "project(members,mname)",
      "project(join(select(members,true),loans),mname)",
      "project(join(members,minus(loans,select(loans,LT(day,2024-02-01)))),mname)",
      "project(join(members,rename(loans,l(mid,book,day))),mname)",
      "union(project(join(members,loans),mname),project(join(members,loans),mname))",
  };
  CheckOptions options;
  options.format = ReportFormat::kCsv;
  options.answer = (cases / "ex-01-product" / "answer.txt").string();
  for (std::size_t i = 0; i < 300; ++i) {
    const fs::path query = scratch / ("student-" + std::to_string(i) + ".txt");
    writeText(query, forms[i % forms.size()] + "\n\n");
    options.queries.push_back(query.string());
  }
  int status = 0;
  double seconds = timedRun(options, status);
  std::printf("class of %zu submissions, one run:  %.3f s (%.4f s a submission)\n",
              options.queries.size(), seconds,
              seconds / static_cast<double>(options.queries.size()));
  return 0;
}
