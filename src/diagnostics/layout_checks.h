// The mistakes of layout that join what was meant as separate blocks: a schema line with no empty
// line before it, read as part of the query or as a row, and a line of spaces or tabs that was
// meant to separate blocks but separates nothing.
//
// The explanations are added to errors about a missing name; the warnings look at the rows of the
// input tables once, before the query runs.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/warnings.h"
#include "input/input_layout.h"

namespace relalg {

// Why `name` may be missing: a line of the input after the first that starts with `name` and "("
// was read as part of `query` or as a row. "" when there is none.
std::string gluedLineOf(const InputLayout& layout, std::string_view query, std::string_view name);

// The same for a line of the query block that a call of plain text stands on, such as "T(a int)"
// read as part of the query: "" when `position` is on the query's first line.
std::string gluedQueryLine(const InputLayout& layout, std::string_view query, std::size_t position);

// Warns about rows that look like a table's schema line: the first of each table block.
void checkRowLayout(const InputLayout& layout, Warnings& warnings);

}  // namespace relalg
