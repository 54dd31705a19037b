// The SQL engines relalg-sql writes scripts for, and what differs between them.
//
// Identifiers and literals are quoted the same way in all three: "name" with '"' doubled and
// 'text' with "'" doubled (standard strings, in which a backslash is an ordinary character).
// What differs is how text is stored and ordered and how a script loads a file of rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relalg {

enum class Dialect { kSqlite, kDuckdb, kPostgres };

// "sqlite", "duckdb" or "postgres"; nothing for any other text.
std::optional<Dialect> parseDialect(std::string_view name);
// The engine's own name, for messages and comments: "SQLite", "DuckDB", "PostgreSQL".
std::string_view engineName(Dialect dialect);

// The name in double quotes, each '"' doubled.
std::string quoteIdentifier(std::string_view name);
// The text in single quotes, each "'" doubled.
std::string quoteLiteral(std::string_view text);

// True when the engine keeps text only as valid UTF-8 (DuckDB, and PostgreSQL in a UTF-8
// database), so that other bytes cannot be stored as they are.
bool storesOnlyUtf8(Dialect dialect);

// The column type of every value: a text compared byte by byte.
std::string_view textColumnType(Dialect dialect);
// What follows an operand of a comparison or an ORDER BY key so that texts compare byte by
// byte: ` COLLATE "C"` on PostgreSQL, whose default order follows the database's locale; empty
// for the other two, whose default order is already by bytes.
std::string_view byteOrder(Dialect dialect);

}  // namespace relalg
