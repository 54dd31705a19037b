// relalg-check's output: each verdict on standard output in the format asked for, and the
// counterexample as a relalg input file.
//
// text  the verdict, what was searched or the counterexample's tables with their rows, both
//       results side by side, each query's calls with the table each call made and the hints,
//       each edited query with a caret under its edit
// json  one object a line, a query file each: file, verdict, rows (the counterexample's rows,
//       every table's together, or null), seconds, searched (null for a counterexample), hints
//       (the edited queries, an empty array when none)
// csv   a header line, then one line a query file: file,verdict,rows,seconds,searched
#pragma once

#include <ostream>
#include <string>

#include "check/check_command_line.h"
#include "check/database.h"
#include "check/verdict.h"

namespace relalg {

class Report {
 public:
  Report(ReportFormat format, const Schema& schema, const std::string& answerPath,
         std::ostream& out)
      : format_(format), schema_(schema), answerPath_(answerPath), out_(out) {}

  void begin();
  void add(const Verdict& verdict);

 private:
  void addText(const Verdict& verdict);
  void addJson(const Verdict& verdict);
  void addCsv(const Verdict& verdict);

  ReportFormat format_;
  const Schema& schema_;
  const std::string& answerPath_;
  std::ostream& out_;
  bool first_ = true;
};

// The relalg input file of a counterexample: `query`, an empty line, then every table of the
// schema, in order, with the database's rows.
std::string counterexampleInput(const std::string& query, const Schema& schema,
                                const Database& database);

}  // namespace relalg
