/*
 * Writes the SQL script into an output buffer: heading, empty tables, their rows, then the query
 * as one statement. writeScript fixes that order, because the rows need their tables and the query
 * needs the rows. Rows come either from INSERT statements or from data files loaded by the
 * engine's own command, depending on whether the source carries data files. Text shown in a "--"
 * comment goes through commentText, and names and values go through the quoting functions.
 */
#include "sql/script_writer.h"

#include <string>

#include "catalog/table.h"
#include "sql_text/stored_text.h"

namespace relalg {

namespace {

// Rows per INSERT statement.
constexpr std::size_t kRowsPerInsert = 500;

// The high four bits give the first digit and the low four the second: byte 10 becomes \x0a.
std::string hexByte(unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
}

void writeHeading(const ScriptSource& source, OutputBuffer& out) {
  // Only loading from data files puts a shell command, .import, into the SQLite script; without
  // them it stays plain SQL, so this dot command is left out too.
  if (source.dialect == Dialect::kSqlite && source.dataFiles != nullptr) out.append(".bail on\n");
  // Without this psql carries on with the next statement after an error.
  if (source.dialect == Dialect::kPostgres) out.append("\\set ON_ERROR_STOP on\n");
  out.append("-- relalg-sql: the query of " + commentText(source.inputPath) + " for " +
             std::string(engineName(source.dialect)) + ".\n");
  out.append("-- Query: " + commentText(source.query) + "\n");
  out.append(
      "-- Prints the result's rows, one per line, each row's values joined by \",\", in "
      "relalg's order.\n");
  switch (source.dialect) {
    case Dialect::kSqlite:
      out.append("-- Run: sqlite3 < SCRIPT\n");
      break;
    case Dialect::kDuckdb:
      out.append("-- Run: through DuckDB's API; the rows are those of the last statement.\n");
      break;
    case Dialect::kPostgres:
      out.append("-- Run: psql -qAt -f SCRIPT (a database in UTF-8).\n");
      // quoteLiteral leaves backslashes alone, which is right only while
      // standard_conforming_strings is on.
      out.append(
          "SET client_encoding = 'UTF8';\n"
          "SET standard_conforming_strings = on;\n"
          "SET client_min_messages = warning;\n");
      break;
  }
}

std::string schemaLine(const Table& table) {
  return headerLine(table);
}

void writeTable(const InputTable& input, Dialect dialect, OutputBuffer& out) {
  out.append("\n-- " + commentText(schemaLine(*input.table)) + "\n");
  out.append("CREATE TABLE " + quoteIdentifier(input.relation.identifier) + " (");
  for (std::size_t i = 0; i < input.relation.columns.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(quoteIdentifier(input.relation.columns[i]));
    out.append(' ');
    out.append(textColumnType(dialect));
    out.append(" NOT NULL");
  }
  out.append(");\n");
}

// Groups the rows into statements of at most kRowsPerInsert: 1200 rows give statements of 500, 500
// and 200. The counter returns to 0 when a statement is closed, so the next row opens a new one,
// and 1000 rows leave nothing to close at the end.
void writeInserts(const InputTable& input, OutputBuffer& out) {
  std::string into = "INSERT INTO " + quoteIdentifier(input.relation.identifier) + " VALUES\n";
  std::size_t inStatement = 0;
  std::vector<std::string_view> values;
  input.table->rows.forEachRow([&](std::string_view row) {
    out.append(inStatement == 0 ? std::string_view(into) : std::string_view(",\n"));
    cutRow(row, values);
    out.append('(');
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out.append(", ");
      out.append(quoteLiteral(values[i]));
    }
    out.append(')');
    if (++inStatement == kRowsPerInsert) {
      out.append(";\n");
      inStatement = 0;
    }
  });
  if (inStatement > 0) out.append(";\n");
}

// The path as a single-quoted text, each "'" doubled: a SQL literal and psql's \copy alike.
std::string quotedPath(const std::string& path) {
  return quoteLiteral(path);
}

// The text in double quotes with "\" and '"' escaped by "\", as SQLite's shell reads the
// arguments of its dot commands.
std::string shellArgument(std::string_view text) {
  // For example, a"b\c becomes "a\"b\\c".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void writeLoad(const InputTable& input, const std::string& path, Dialect dialect,
               OutputBuffer& out) {
  const std::string& table = input.relation.identifier;
  switch (dialect) {
    case Dialect::kSqlite:
      out.append(".import --csv " + shellArgument(path) + " " + shellArgument(table) + "\n");
      break;
    case Dialect::kDuckdb:
      // The format is spelled out and detection is off, so DuckDB does not guess it from the data.
      // Quoted values are not turned into NULL, which the NOT NULL columns would reject.
      out.append("COPY " + quoteIdentifier(table) + " FROM " + quotedPath(path) +
                 " (FORMAT csv, HEADER false, DELIMITER ',', QUOTE '\"', ESCAPE '\"', "
                 "NEW_LINE '\\n', AUTO_DETECT false, ALLOW_QUOTED_NULLS false);\n");
      break;
    case Dialect::kPostgres:
      // \copy is a psql command that ends with its line, so it must stay on one line; psql itself
      // opens the file, not the server.
      out.append("\\copy " + quoteIdentifier(table) + " FROM " + quotedPath(path) +
                 " WITH (FORMAT csv)\n");
      break;
  }
}

void writeQuery(const ScriptSource& source, OutputBuffer& out) {
  const TranslatedQuery& query = source.translated;
  out.append("\n");
  if (!query.steps.empty()) out.append("WITH\n");
  for (std::size_t i = 0; i < query.steps.size(); ++i) {
    const SqlStep& step = query.steps[i];
    // The call sits in a "--" comment, so a raw line break in it would let the rest be read as
    // SQL; commentText writes it as \x0a.
    out.append(quoteIdentifier(step.relation.identifier) + " AS (\n  -- " + commentText(step.call) +
               "\n");
    if (!step.note.empty()) out.append("  -- " + commentText(step.note) + "\n");
    out.append("  " + step.select + "\n)");
    out.append(i + 1 < query.steps.size() ? ",\n" : "\n");
  }
  const SqlRelation& result = query.result;
  std::string row;
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (i > 0) row += " || ',' || ";
    row += quoteIdentifier(result.columns[i]);
  }
  // DISTINCT is added only when the result relation may repeat rows. The joined text gets its name
  // in a subquery because PostgreSQL cannot apply COLLATE to an output column's name in ORDER BY,
  // but can to a subquery's column.
  out.append(std::string("SELECT \"row\" FROM (SELECT ") + (result.distinct ? "" : "DISTINCT ") +
             row + " AS \"row\" FROM " + quoteIdentifier(result.identifier) +
             ") AS \"result\" ORDER BY \"row\"" + std::string(byteOrder(source.dialect)) + ";\n");
}

}  // namespace

std::string commentText(std::string_view text) {
  std::string shown;
  std::size_t at = 0;
  // Each round copies the valid stretch up to the next bad byte, then writes that byte in hex. For
  // the bytes a, 0x0a, 0xff, b, bad is 2: the round shows a\x0a and then \xff, and the next starts
  // at 3 and adds b. The offset counts from at, not from the start of the text.
  while (at < text.size()) {
    std::size_t bad = firstNonUtf8Byte(text.substr(at));
    for (char c : text.substr(at, bad)) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) {
        shown += hexByte(byte);
      } else {
        shown += c;
      }
    }
    if (bad == std::string_view::npos) break;
    shown += hexByte(static_cast<unsigned char>(text[at + bad]));
    at += bad + 1;
  }
  return shown;
}

void writeScript(const ScriptSource& source, OutputBuffer& out) {
  writeHeading(source, out);
  for (const InputTable& table : source.tables) writeTable(table, source.dialect, out);
  if (source.dataFiles == nullptr) {
    // With no rows at all, no empty transaction is written.
    bool anyRows = false;
    for (const InputTable& table : source.tables) anyRows = anyRows || !table.table->rows.empty();
    if (anyRows) {
      // One transaction: engines then write the rows once, not statement by statement.
      out.append("\nBEGIN;\n");
      for (const InputTable& table : source.tables)
        if (!table.table->rows.empty()) writeInserts(table, out);
      out.append("COMMIT;\n");
    }
  } else {
    out.append("\n");
    // Paths and tables share their index; a table whose path is empty gets no load command.
    for (std::size_t i = 0; i < source.tables.size(); ++i)
      if (!source.dataFiles->paths[i].empty())
        writeLoad(source.tables[i], source.dataFiles->paths[i], source.dialect, out);
  }
  writeQuery(source, out);
}

}  // namespace relalg
