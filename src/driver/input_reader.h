// Reading the input text: the echo into the output file, the query text and the input tables.
//
// Lines end at "\n"; a "\r" just before it belongs to the line end. The lines before the first
// empty line are joined into the query text. Each later run of non-empty lines is a table block:
// its lines up to the first one ending in ")" are joined into the schema line, and every line
// after that is a row. The echo holds every non-empty line, each run of empty lines as one, and
// always ends with exactly one empty line.
#pragma once

#include <cstddef>
#include <string>

#include "driver/output_buffer.h"
#include "table/table_catalog.h"

// `input` holds `size` bytes and one spare byte after them. Rows point into `input` (which must
// outlive the tables), so line ends are rewritten in place once echoed. Returns the query text.
std::string readInput(char* input, std::size_t size, TableCatalog& catalog, OutputBuffer& echo);
