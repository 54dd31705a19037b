/*
 * Decides from the argument count and values whether to run or to print the help or the version,
 * picks the files of a run, and builds the texts for each case. Counts include the program's name,
 * so argc 3 means two arguments. The notes are made from the paths choosePaths returned and are
 * handed back as text; nothing is printed here.
 */
#include "driver/command_line.h"

#include <string_view>

#include "base/quoted.h"
#include "condition/condition_keywords.h"
#include "condition/condition_primitives.h"
#include "operators/operator_table.h"

#ifndef RELALG_VERSION
// Takes effect only when the build defines no version.
#define RELALG_VERSION "unknown"
#endif

namespace relalg {

RunPaths choosePaths(int argc, const char* const* argv) {
  // The third value is the defaulted flag; dashNamesNote reads it to tell names the user typed
  // from the built-in ones.
  if (argc == 3) return {argv[1], argv[2], false};
  return {"input1n.txt", "output.txt", true};
}

CommandAction chooseAction(int argc, const char* const* argv) {
  if (argc != 2) return CommandAction::kRun;
  std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") return CommandAction::kHelp;
  if (argument == "--version") return CommandAction::kVersion;
  // Any other single argument is a run on the default files: "relalg q.txt" does not read q.txt,
  // and defaultFilesNote tells the user so.
  return CommandAction::kRun;
}

// "Operators: " and each operator's form, in the table's order, in lines of at most 96 bytes.
std::string operatorHelp() {
  std::string text, line = "Operators:";
  for (const OperatorInfo& info : operatorTable()) {
    // The 1 is the space that would join them: a line of 85 bytes still takes a form of 10 (85 + 1
    // + 10 = 96), but a form of 11 starts a new line, without a leading space.
    if (line.size() + 1 + info.usage.size() > 96) {
      text += line + "\n";
      line.clear();
    } else {
      line += ' ';
    }
    line += info.usage;
  }
  return text + line + ".\n";
}

// "Conditions: " and the comparison keywords, the connectives and the truth words.
std::string conditionHelp() {
  std::string comparisons, connectives;
  for (std::size_t k = 0; k < conditionKeywordTexts().size(); ++k) {
    // The index is cast to the keyword, so the texts must stand in the order of the enum's values.
    std::string& words = isComparison(static_cast<ConditionKeyword>(k)) ? comparisons : connectives;
    if (!words.empty()) words += ' ';
    words += conditionKeywordTexts()[k];
  }
  return "Conditions: " + comparisons + " (values compare as texts), " + connectives + ", " +
         std::string(kTrue) + ", " + std::string(kFalse) + ".\n";
}

std::string helpText() {
  // The default file names and the exit statuses are plain text here; a change to choosePaths or
  // to the statuses must be repeated in it.
  return std::string(kUsage) + R"(
Evaluates the relational-algebra query in INPUT and prints the result table on standard
output; OUTPUT gets a copy of INPUT followed by the same table. With no arguments, or any
number but two, relalg reads input1n.txt and writes output.txt in the working directory.

Input file:
  project(select(emp,EQ(dept,sales)),name)   the query, on the first line(s)
                                             an empty line ends it
  emp(id int,name text,dept text)            a table: name(column type,...)
  1,ann,sales                                its rows, one a line, values split at ","
                                             an empty line, then the next table

)" + operatorHelp() +
         conditionHelp() + R"(
Exit status: 0 success, 1 the query cannot be evaluated, 2 a file cannot be read or written.

Environment:
  RELALG_WARNINGS=0     no warnings on standard error
  RELALG_TRACE=calls    one line on standard error per operator call: rows in and out, time
  RELALG_TRACE=tables   the same, and each table a call makes (at most 20 rows)

Options, each as the one argument: -h, --help  this text;  --version  the version.
With two arguments both are file names, also one that starts with "-" (a warning says so).
)";
}

std::string versionText() {
  // The pieces are joined as adjacent literals, so a build that defines RELALG_VERSION must give
  // it as a quoted string.
  return "relalg " RELALG_VERSION "\n";
}

std::string defaultFilesNote(int argc, const RunPaths& paths) {
  int given = argc - 1;
  if (given == 0 || given == 2) return {};
  return "relalg: warning: " + std::to_string(given) + (given == 1 ? " argument" : " arguments") +
         " given, not 2, so relalg reads " + quoted(paths.input) + " and writes " +
         quoted(paths.output) + "\n" + kUsage + "\n";
}

std::string dashNamesNote(const RunPaths& paths) {
  // Default names were not typed by the user, so there is nothing to warn about.
  if (paths.defaulted) return {};
  std::string note;
  auto check = [&note](const std::string& name, const char* role, const char* stream) {
    if (name.empty() || name[0] != '-') return;
    note += "relalg: warning: " + quoted(name) + " starts with \"-\" but is taken as the " + role +
            " file's name";
    // "-" alone suggests standard input or output, while a longer name suggests an option, so each
    // gets its own hint.
    note += name == "-" ? std::string(", not as standard ") + stream
                        : std::string("; --help, -h and --version work only as the one argument");
    note += "\n";
  };
  check(paths.input, "input", "input");
  check(paths.output, "output", "output");
  return note;
}

}  // namespace relalg
