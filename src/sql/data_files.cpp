/*
 * Turns the input tables into CSV files, one for each table that has rows. The folder's path is
 * resolved and checked before the folder is made; then the tables are taken in order, each row
 * being cut into values, quoted and passed through an output buffer. The first failure comes back
 * as text and ends the work.
 */
#include "sql/data_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/quoted.h"
#include "io/file_io.h"
#include "io/output_buffer.h"
#include "platform/platform.h"
#include "sql_text/stored_text.h"

namespace relalg {

namespace fs = std::filesystem;

namespace {

// Longest part of a table's name kept in its file's name.
constexpr std::size_t kLongestNameInFileName = 40;

// "3-employees.csv": the table's place in the input, and its name where it is plain.
std::string fileName(std::size_t index, const std::string& tableName) {
  // The leading number keeps file names apart when cutting or replacing makes table names alike:
  // "a.b" and "a b" as the first two tables give "1-a_b.csv" and "2-a_b.csv".
  std::string name = std::to_string(index + 1) + "-";
  for (char c : tableName.substr(0, kLongestNameInFileName)) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".csv";
}

void appendQuoted(OutputBuffer& out, std::string_view value) {
  out.append('"');
  // Each round copies up to and including a quote, then adds a second one: a"b is written as
  // "a""b".
  for (std::size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
    out.append(value.substr(0, quote + 1));
    out.append('"');
    value.remove_prefix(quote + 1);
  }
  out.append(value);
  out.append('"');
}

// The system's reason of a failed write of `path`, or empty.
std::string writeRows(const Table& table, const std::string& path) {
  platform::File fd = platform::kNoFile;
  if (int error = platform::openForWriting(path, platform::WriteMode::kEmpty, fd); error != 0)
    return systemReason(error);
  FileHandle file(fd);
  OutputBuffer out(fd);
  std::vector<std::string_view> values;
  table.rows.forEachRow([&](std::string_view row) {
    cutRow(row, values);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out.append(',');
      appendQuoted(out, values[i]);
    }
    out.append('\n');
  });
  // Buffered bytes may fail only when flushed, so the failure test comes after it; closing can
  // report a late write error too.
  out.flush();
  if (out.failed()) return systemReason(out.errorNumber());
  if (int closeError = file.close(); closeError != 0) return systemReason(closeError);
  return {};
}

}  // namespace

DataFilesOutcome writeDataFiles(const std::vector<InputTable>& tables, const std::string& folder,
                                Dialect dialect) {
  DataFilesOutcome outcome;
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error).lexically_normal();
  std::string path = absolute.string();
  bool controlByte = std::any_of(path.begin(), path.end(), [](char c) {
    // Without the cast, bytes from 0x80 on would be negative where char is signed and count as
    // control bytes.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (controlByte || (storesOnlyUtf8(dialect) && firstNonUtf8Byte(path) != std::string::npos)) {
    outcome.error = "cannot use the data folder " + relalg::quoted(folder) +
                    ": the script cannot name it, " +
                    (controlByte ? std::string("since its path holds a control byte")
                                 : "since its path is not UTF-8, as " +
                                       std::string(engineName(dialect)) + " reads scripts");
    return outcome;
  }
  // Skipped if resolving the path failed, since a successful call would clear that earlier error.
  if (!error) fs::create_directories(absolute, error);
  if (error) {
    outcome.error =
        "cannot make the data folder " + relalg::quoted(folder) + ": " + error.message();
    return outcome;
  }
  std::string base = absolute.string();
  // A folder given as "out/" keeps its slash through normalisation; it is dropped here, while a
  // bare "/" stays whole.
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  outcome.files.folder = base;
  std::vector<std::string> written;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const Table& table = *tables[i].table;
    if (table.rows.empty()) {
      // The empty path keeps paths[i] in step with tables[i].
      outcome.files.paths.emplace_back();
      continue;
    }
    std::string path = base + "/" + fileName(i, table.name);
    std::string reason = writeRows(table, path);
    // Noted before the result is looked at, so that a file left half written is removed as well.
    written.push_back(path);
    if (!reason.empty()) {
      for (const std::string& file : written) fs::remove(file, error);
      outcome.error = "cannot write data file " + relalg::quoted(path) + ": " + reason;
      return outcome;
    }
    outcome.files.paths.push_back(path);
  }
  return outcome;
}

}  // namespace relalg
