/*
 * Answers what differs between the SQL engines: their names, text column types, ordering and
 * storage of text. The two quoting functions take no dialect, because they share quoteWith and the
 * result suits all three engines.
 */
#include "sql_text/dialect.h"

namespace relalg {

namespace {

std::string quoteWith(std::string_view text, char quote) {
  std::string quoted(1, quote);
  // Room for the text and its two outer quotes; doubled inner quotes may make it grow. With a
  // single quote, it's becomes 'it''s'.
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  quoted += quote;
  return quoted;
}

}  // namespace

std::optional<Dialect> parseDialect(std::string_view name) {
  if (name == "sqlite") return Dialect::kSqlite;
  if (name == "duckdb") return Dialect::kDuckdb;
  if (name == "postgres") return Dialect::kPostgres;
  return std::nullopt;
}

std::string_view engineName(Dialect dialect) {
  switch (dialect) {
    case Dialect::kSqlite:
      return "SQLite";
    case Dialect::kDuckdb:
      return "DuckDB";
    case Dialect::kPostgres:
      break;
  }
  return "PostgreSQL";
}

std::string quoteIdentifier(std::string_view name) {
  return quoteWith(name, '"');
}

std::string quoteLiteral(std::string_view text) {
  return quoteWith(text, '\'');
}

bool storesOnlyUtf8(Dialect dialect) {
  // SQLite keeps the bytes of a text as given, without checking them.
  return dialect != Dialect::kSqlite;
}

std::string_view textColumnType(Dialect dialect) {
  switch (dialect) {
    case Dialect::kSqlite:
      return "TEXT";
    case Dialect::kDuckdb:
      return "VARCHAR";
    case Dialect::kPostgres:
      break;
  }
  return "TEXT COLLATE \"C\"";
}

std::string_view byteOrder(Dialect dialect) {
  // Starts with a space because callers append it directly to an operand or sort key.
  return dialect == Dialect::kPostgres ? " COLLATE \"C\"" : "";
}

}  // namespace relalg
