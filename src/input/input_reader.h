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
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"
#include "input/input_layout.h"
#include "io/output_buffer.h"

namespace relalg {

// A first line that starts with a UTF-8 byte-order mark (EF BB BF) gives the query text without
// it; the echo keeps it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What reading noticed that the user may not have meant, for the warnings.
struct InputNotes {
  bool byteOrderMark = false;  // the query text was read without one
  // The first line of each table block in which no line ends in ")": it defines no table.
  std::vector<std::string> blocksWithoutSchema;
  // Input tables with rows that hold more values than the table has columns.
  struct WideRows {
    const Table* table;
    std::size_t count;
    std::string_view first;  // the first such row in file order
  };
  std::vector<WideRows> wideRows;
  // The first lines (whole ones, up to kSampledBytes) of each input table, copied: they are what
  // a select's checks of its comparisons try first (numbers compared as texts, a literal that
  // matches no value), and the table's own lines may be gone by the time it runs.
  static constexpr std::size_t kSampledBytes = std::size_t{64} << 10;
  struct RowSample {
    std::size_t table;  // its place among the input tables, the catalog's first ones
    std::string lines;  // each line ends with "\n"
  };
  std::vector<RowSample> samples;
};

// `input` holds `size` bytes and one spare byte after them. Rows point into `input` (which must
// outlive the tables), so line ends are rewritten in place once echoed: a "\r\n" becomes "\n\r",
// and a last line without a line end gets one in the spare byte. Returns the query text.
// `notes`, when given, receives what InputNotes holds; it costs a pass over the rows' bytes.
// `layout`, when given, receives where the lines went (input_layout.h).
std::string readInput(char* input, std::size_t size, TableCatalog& catalog, OutputBuffer& echo,
                      InputNotes* notes = nullptr, InputLayout* layout = nullptr);

}  // namespace relalg
