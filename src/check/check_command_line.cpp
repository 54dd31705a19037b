/*
 * Turns the arguments into CheckOptions in one pass from left to right, and supplies the help and
 * version texts. The pass ends at the first problem or at a request for help or version. The
 * number of files is judged only after the loop, since options and files may be mixed.
 */
#include "check/check_command_line.h"

#include <optional>
#include <string_view>

#include "base/option_value.h"
#include "base/quoted.h"

namespace relalg {

ParsedCheckCommandLine parseCheckCommandLine(int argc, const char* const* argv) {
  ParsedCheckCommandLine parsed;
  bool optionsEnded = false;
  bool haveAnswer = false;
  // Returns a copy of what was parsed so far; the non-empty error is what marks it as failed.
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // A lone "-" is too short to be an option and counts as a file, as does everything after "--".
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      // Later arguments are not looked at: "--help --bogus" shows the help, while "--bogus --help"
      // is an error.
      if (argument == "--help" || argument == "-h") {
        parsed.help = true;
        return parsed;
      }
      if (argument == "--version") {
        parsed.version = true;
        return parsed;
      }
      // The flags are compared with the whole argument, so "--no-hints=1" does not match and ends
      // up refused as an unknown option.
      if (argument == "--from-tables") {
        parsed.options.fromTables = true;
        continue;
      }
      if (argument == "--no-hints") {
        parsed.options.hints = false;
        continue;
      }
      std::string_view option = optionName(argument);
      // The name is tested before the value is fetched, so an unknown option is reported as
      // unknown and not as lacking a value.
      if (option != "--format" && option != "--counterexample")
        return fail("unknown option " + quoted(argument));
      std::optional<std::string_view> given = optionValue(argc, argv, i);
      if (!given) return fail(std::string(option) + " needs a value");
      std::string_view value = *given;
      if (option == "--format") {
        if (value == "text") {
          parsed.options.format = ReportFormat::kText;
        } else if (value == "json") {
          parsed.options.format = ReportFormat::kJson;
        } else if (value == "csv") {
          parsed.options.format = ReportFormat::kCsv;
        } else {
          return fail("unknown format " + quoted(value) + "; choose text, json or csv");
        }
      } else {
        if (value.empty()) return fail("--counterexample needs a file name");
        // A repeated option replaces the earlier value, here as for --format.
        parsed.options.counterexampleFile = std::string(value);
      }
      continue;
    }
    // The flag, not an empty answer string, tells whether ANSWER was given, so an empty argument
    // still takes that place and the next file becomes a QUERY.
    if (!haveAnswer) {
      parsed.options.answer = std::string(argument);
      haveAnswer = true;
    } else {
      parsed.options.queries.emplace_back(argument);
    }
  }
  if (!haveAnswer) return fail("no answer file");
  if (parsed.options.queries.empty()) return fail("no query file to check");
  // Every differing query would be written to the same path, so only one is accepted.
  if (parsed.options.counterexampleFile && parsed.options.queries.size() > 1)
    return fail("--counterexample takes one query file, not " +
                std::to_string(parsed.options.queries.size()));
  return parsed;
}

std::string checkHelpText() {
  // The raw string opens with a line break, which ends the usage line.
  return std::string(kCheckUsage) + R"(

Checks each QUERY against the answer: runs both on the answer's tables and on small databases
built from them, and tells whether the results' rows differ.

  ANSWER    a relalg input file: the answer query, an empty line, the tables. The schema lines
            define the database; the rows are the given tables.
  QUERY     a relalg input file; only its query (the lines before its first empty line) is read.

Verdicts, one per QUERY:
  equivalent            the same rows on every database, proved (for queries of select with
                        EQ, AND, OR and true, project, rename, product, join, union, intersect)
  differs               a database on which the rows differ: the counterexample, checked by
                        running both queries on it, with no row that can be removed
  columns-differ        the results' column lists (names, types or count) differ
  no-difference-found   none found; the verdict says what was searched

Options:
  --format text|json|csv   text (the default); json, one object a QUERY file; csv, one line a
                           QUERY file
  --counterexample FILE    for differs, writes the counterexample as a relalg input file:
                           QUERY's query, an empty line, the answer's tables with the
                           counterexample's rows (one QUERY file only)
  --from-tables            only parts of the given tables are tried
  --no-hints               no hints (single edits that make a query agree)
  -h, --help               this text;  --version  the version

Exit status, the largest over all QUERY files: 0 equivalent or no difference found, 1 differs or
columns-differ, 2 a file or query that cannot be read or run.
)";
}

std::string checkVersionText() {
  // RELALG_VERSION has to expand to a string literal, as it is joined to its neighbours at compile
  // time.
  return "relalg-check " RELALG_VERSION "\n";
}

}  // namespace relalg
