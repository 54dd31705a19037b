// A batch of cases for an engine that runs outside this process (DuckDB through Node,
// PostgreSQL through psql): each input goes through relalg and relalg-sql here; the scripts to
// run are written into a folder, the engine runs them, and each output is judged against
// relalg's rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sql/case_check.h"

namespace relalg {

class EngineBatch {
 public:
  struct Pending {
    std::filesystem::path script;
    std::size_t index;  // of the case
  };

  EngineBatch(Dialect dialect, std::filesystem::path folder)
      : dialect_(dialect), folder_(std::move(folder)) {}

  // Runs relalg and relalg-sql on the input; with `dataFiles`, relalg-sql writes the rows into
  // data files that the script loads.
  void add(const std::string& label, const std::string& input, bool dataFiles) {
    std::size_t index = cases_.size();
    std::string name = "case" + std::to_string(index);
    std::filesystem::path work = folder_ / name;
    std::filesystem::create_directories(work);
    Case c{label, input, runRelalgOn(input, work), {}, {}, Verdict::kFailed};
    std::optional<std::string> data;
    if (dataFiles) data = (work / "data").string();
    c.sql = runRelalgSqlOn(input, work, dialect_, data);
    c.verdict = judgeExport(c.relalg, c.sql, c.problem);
    if (c.verdict == Verdict::kSameRows) {
      std::filesystem::path script = folder_ / (name + ".sql");
      std::ofstream(script, std::ios::binary) << c.sql.out;
      pending_.push_back({script, index});
    }
    cases_.push_back(std::move(c));
  }

  const std::vector<Pending>& pending() const { return pending_; }

  // The engine's output for a pending case.
  void judge(const Pending& pending, const std::string& rows, const std::string& error) {
    Case& c = cases_[pending.index];
    c.verdict = judgeRows(c.relalg, rows, error, c.problem);
  }

  // Adds a failure for every case that failed (at most `shown` of them), and returns the tally.
  Tally finish(std::size_t shown) const {
    Tally tally;
    for (const Case& c : cases_) {
      tally.add(c.verdict, c.sql);
      if (c.verdict == Verdict::kFailed && shown > 0) {
        --shown;
        ADD_FAILURE() << c.label << "\ninput:\n"
                      << visible(c.input) << "\nscript:\n"
                      << visible(c.sql.out) << "\n"
                      << c.problem;
      }
    }
    return tally;
  }

 private:
  struct Case {
    std::string label;
    std::string input;
    ProgramRun relalg;
    ProgramRun sql;
    std::string problem;
    Verdict verdict;
  };

  Dialect dialect_;
  std::filesystem::path folder_;
  std::vector<Case> cases_;
  std::vector<Pending> pending_;
};

}  // namespace relalg
