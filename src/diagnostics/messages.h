// The one form of every diagnostic line, and the lines that point at a byte of the query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relalg {

// "relalg: error: <message>" and a line feed, for `program` "relalg" and `kind` "error": the one
// form of every diagnostic line. Whatever input text the message holds is shown as valid UTF-8
// with no control bytes (base/quoted.h).
std::string diagnosticLine(std::string_view program, std::string_view kind,
                           std::string_view message);

// A query error as both programs write it: its line, then the query's lines pointing at
// `position` when it is not EvaluationError::kNoPosition.
std::string queryErrorText(std::string_view program, std::string_view message,
                           std::string_view query, std::size_t position);

// The diagnostic lines that point at a byte of the query: the query text (a window around the
// byte when the query is long) and a caret under the byte.
std::string queryContext(std::string_view query, std::size_t position);

}  // namespace relalg
