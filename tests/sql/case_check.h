// What the relalg-sql tests share: one input run through relalg and through relalg-sql
// (both in-process), and the verdict once an engine has run the script.
//
// relalg's result is the truth. A case ends one of three ways:
//  - relalg-sql wrote a script: relalg must have succeeded, and the engine must print exactly
//    relalg's rows (its standard output without the header line);
//  - both stopped with the same query error: the same diagnostic, caret lines included, apart
//    from the program's name;
//  - relalg-sql refused: exit status 1, a "relalg-sql: error:" line, no script.
// Anything else (a script for a query relalg cannot evaluate, a crash, another status, a script
// after an error) is a failure.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_file.h"
#include "e2e/run_folder.h"
#include "run/relalg_run.h"
#include "sql/sql_run.h"

namespace relalg {

struct ProgramRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // diagnostics
};

// relalg on the input text, as a whole run from a file.
inline ProgramRun runRelalgOn(const std::string& input, const std::filesystem::path& folder) {
  std::filesystem::path in = folder / "relalg-in.txt", console = folder / "relalg-stdout";
  { std::ofstream(in, std::ios::binary) << input; }
  std::ostringstream diagnostics;
  ProgramRun run;
  {
    ConsoleFile file(console.string());
    run.status = runRelalg({in.string(), (folder / "relalg-out.txt").string(), false}, file.file(),
                           diagnostics);
  }
  run.out = readFile(console);
  run.err = diagnostics.str();
  return run;
}

// relalg-sql on the input text; the script lands in run.out (and in folder / "script.sql").
inline ProgramRun runRelalgSqlOn(const std::string& input, const std::filesystem::path& folder,
                                 Dialect dialect,
                                 const std::optional<std::string>& dataFolder = std::nullopt,
                                 const std::string& inputName = "in.txt") {
  std::filesystem::path in = folder / inputName, script = folder / "script.sql";
  { std::ofstream(in, std::ios::binary) << input; }
  std::ostringstream diagnostics;
  SqlOptions options;
  options.dialect = dialect;
  options.dataFolder = dataFolder;
  options.input = in.string();
  ProgramRun run;
  {
    ConsoleFile file(script.string());
    run.status = runRelalgSql(options, file.file(), diagnostics, RunSettings{});
  }
  run.out = readFile(script);
  run.err = diagnostics.str();
  return run;
}

// The rows relalg printed: its standard output without the header line.
inline std::string resultRows(const ProgramRun& relalg) {
  std::size_t header = relalg.out.find('\n');
  return header == std::string::npos ? std::string() : relalg.out.substr(header + 1);
}

// Bytes outside printable ASCII as \xNN, so failures show the exact text.
inline std::string visible(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      shown += '\n';
    } else if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

enum class Verdict { kSameRows, kSameError, kRefused, kFailed };

// Tallies of a batch of cases, and the refusals by their message's start.
struct Tally {
  int sameRows = 0, sameError = 0, refused = 0, failed = 0;
  std::map<std::string, int> refusals;

  void add(Verdict verdict, const ProgramRun& sql) {
    switch (verdict) {
      case Verdict::kSameRows:
        ++sameRows;
        break;
      case Verdict::kSameError:
        ++sameError;
        break;
      case Verdict::kRefused:
        ++refused;
        ++refusals[refusalKind(sql.err)];
        break;
      case Verdict::kFailed:
        ++failed;
        break;
    }
  }
  std::string summary() const {
    std::string text = std::to_string(sameRows) + " same rows, " + std::to_string(sameError) +
                       " same error, " + std::to_string(refused) + " refused, " +
                       std::to_string(failed) + " failed";
    for (const auto& [kind, count] : refusals)
      text += "\n  refused " + std::to_string(count) + "x: " + kind;
    return text;
  }

  // What kind of refusal a diagnostic tells of.
  static std::string refusalKind(const std::string& err) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"has no columns", "a table without columns"},
        {" but the table has ", "a row whose number of values differs from its table's columns"},
        {"zero byte", "a zero byte"},
        {"not UTF-8", "bytes that are not UTF-8"},
        {"relalg keeps the rows of both", "union of tables of different widths"},
        {"needs two non-empty arguments",
         "a malformed condition (relalg stops on it only when the table has rows)"},
        {"nests calls", "a condition nested too deep"},
        {"builds a text from", "a text built from too many truth words"}};
    for (const auto& [marker, kind] : kKinds)
      if (err.find(marker) != std::string::npos) return kind;
    return err.substr(0, err.find('\n'));
  }
};

// Judges relalg-sql's outcome against relalg's, before the engine runs; kSameRows means the
// script is there to be run. `problem` says what is wrong on kFailed.
inline Verdict judgeExport(const ProgramRun& relalg, const ProgramRun& sql, std::string& problem) {
  auto failWith = [&](std::string text) {
    problem = std::move(text);
    return Verdict::kFailed;
  };
  if (sql.status == 0) {
    if (!sql.err.empty()) return failWith("relalg-sql succeeded with diagnostics:\n" + sql.err);
    if (relalg.status != 0)
      return failWith("relalg-sql wrote a script, but relalg stopped with status " +
                      std::to_string(relalg.status) + ":\n" + relalg.err);
    return Verdict::kSameRows;
  }
  if (sql.status != 1)
    return failWith("relalg-sql ended with status " + std::to_string(sql.status) + ":\n" + sql.err);
  if (!sql.out.empty()) return failWith("relalg-sql stopped but wrote a script");
  const std::string prefix = "relalg-sql: error: ";
  if (sql.err.rfind(prefix, 0) != 0) return failWith("unexpected diagnostic:\n" + sql.err);
  if (relalg.status == 1 && "relalg: error: " + sql.err.substr(prefix.size()) == relalg.err)
    return Verdict::kSameError;
  return Verdict::kRefused;
}

// The final verdict on an engine's output (or its error) for a case judged kSameRows.
inline Verdict judgeRows(const ProgramRun& relalg, const std::string& engineOutput,
                         const std::string& engineError, std::string& problem) {
  if (!engineError.empty()) {
    problem = "the engine failed: " + engineError;
    return Verdict::kFailed;
  }
  std::string expected = resultRows(relalg);
  if (engineOutput == expected) return Verdict::kSameRows;
  problem = "expected rows (relalg):\n" + visible(expected) + "got rows (engine):\n" +
            visible(engineOutput);
  return Verdict::kFailed;
}

}  // namespace relalg
