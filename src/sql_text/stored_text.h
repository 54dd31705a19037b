// Whether a text can go into a SQL script as data, byte for byte, and what to say when not.
//
// No engine keeps a zero byte inside a text value. DuckDB keeps only valid UTF-8, and so does
// PostgreSQL in a UTF-8 database (the script sets the client encoding to UTF-8); SQLite keeps
// any other byte as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sql_text/dialect.h"

namespace relalg {

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence (an
// overlong form, a surrogate and a code point above U+10FFFF are not), or npos when there is
// none.
std::size_t firstNonUtf8Byte(std::string_view text);

// Empty when the engine can store the text as it is; else why not, as the end of a sentence
// that begins with what holds the text: `holds a zero byte (byte 4), which no SQL text can
// hold`, `holds the byte \xff (byte 2), which is not UTF-8; DuckDB keeps text only as UTF-8`.
std::optional<std::string> unstorableText(std::string_view text, Dialect dialect);

}  // namespace relalg
