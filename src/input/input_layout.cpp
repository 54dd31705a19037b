/*
 * Finds lines again from byte offsets, in the input and in the query text. The offset lookups
 * search the input buffer in place and return views into it, so its bytes must still be there.
 * rowStarting instead answers from the copies made by keepNamedRows, and finds nothing before that
 * call.
 */
#include "input/input_layout.h"

#include <algorithm>

namespace relalg {

namespace {

// A line that holds a "\r\n" line end starts after a "\r" that the reader left behind the "\n":
// the start of the line after the line end at `feed`.
std::size_t lineStartAfter(const char* input, std::size_t size, std::size_t feed) {
  std::size_t start = feed + 1;
  // The reader turns "ab\r\ncd" into "ab\n\rcd": the feed at 2 gives 3, which holds the "\r", so
  // the line starts at 4.
  return start < size && input[start] == '\r' ? start + 1 : start;
}

// The name before a line's first "(", when the line ends in ")".
std::optional<std::size_t> namedOpen(std::string_view line) {
  if (line.empty() || line.back() != ')') return std::nullopt;
  std::size_t open = line.find('(');
  if (open == 0 || open == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, open);
  // The name ends at the first "(", so a row such as "a,f(1)" is refused for its comma.
  if (name.find_first_of(",)") != std::string_view::npos || isBlankLine(name)) return std::nullopt;
  return open;
}

}  // namespace

std::size_t InputLayout::lineNumberAt(std::size_t offset) const {
  return 1 + static_cast<std::size_t>(std::count(input, input + offset, '\n'));
}

std::optional<std::string_view> InputLayout::lineTextBefore(std::size_t offset) const {
  if (offset == 0) return std::nullopt;
  std::size_t end = offset - 1;
  // `offset` must be a line start. For "ab\n\rcd" and offset 4, `end` is first 3, the "\r", and
  // moves back to 2, which leaves "ab".
  if (input[end] == '\r' && end > 0 && input[end - 1] == '\n') --end;
  // `end` is the "\n" that ends the line before.
  std::size_t feed = std::string_view(input, end).rfind('\n');
  std::size_t start = feed == std::string_view::npos ? 0 : lineStartAfter(input, size, feed);
  return std::string_view(input + start, end - start);
}

std::string_view InputLayout::lineAt(std::size_t offset) const {
  std::string_view all(input, size);
  // Offset 0 is handled apart because offset - 1 would wrap around.
  std::size_t feed = offset == 0 ? std::string_view::npos : all.rfind('\n', offset - 1);
  std::size_t start = feed == std::string_view::npos ? 0 : lineStartAfter(input, size, feed);
  std::size_t end = std::min(all.find('\n', offset), size);
  return all.substr(start, end - start);
}

std::optional<InputLayout::Line> InputLayout::lineBefore(std::size_t offset) const {
  std::optional<std::string_view> text = lineTextBefore(offset);
  if (!text) return std::nullopt;
  return Line{lineNumberAt(static_cast<std::size_t>(text->data() - input)), *text};
}

InputLayout::Line InputLayout::queryLineAt(std::string_view query, std::size_t position) const {
  auto after = std::upper_bound(queryLines.begin(), queryLines.end(), position);
  std::size_t index = static_cast<std::size_t>(after - queryLines.begin());
  if (index > 0) --index;
  std::size_t start = queryLines.empty() ? 0 : queryLines[index];
  std::size_t end = after == queryLines.end() ? query.size() : *after;
  return {index + 1, query.substr(start, end - start)};
}

std::optional<InputLayout::Line> InputLayout::queryLineStarting(std::string_view query,
                                                                std::string_view prefix) const {
  for (std::size_t i = 1; i < queryLines.size(); ++i) {
    Line line = queryLineAt(query, queryLines[i]);
    if (line.text.starts_with(prefix)) return line;
  }
  return std::nullopt;
}

std::optional<InputLayout::RowLine> InputLayout::rowStarting(std::string_view prefix) const {
  // Every text starts with an empty prefix, so the first kept row would match. The views in the
  // result point into namedRows_ and last until keepNamedRows runs again.
  if (prefix.empty()) return std::nullopt;
  for (const KeptRow& row : namedRows_) {
    if (!std::string_view(row.text).starts_with(prefix)) continue;
    std::optional<Line> before;
    if (row.before) before = Line{row.number - 1, *row.before};
    return RowLine{{row.number, row.text}, row.table, before};
  }
  return std::nullopt;
}

void InputLayout::keepNamedRows() {
  namedRows_.clear();
  std::size_t counted = 0, number = 1;  // the line that holds byte `counted`
  for (const Rows& block : rows) {
    std::string_view bytes(input + block.begin, block.end - block.begin);
    // Only lines that hold a "(" can start with a name and "(": one search for "(" over the
    // rows, and a look at the line around each hit.
    for (std::size_t open = bytes.find('('); open != std::string_view::npos;) {
      std::string_view line = lineAt(block.begin + open);
      std::size_t offset = static_cast<std::size_t>(line.data() - input);
      // Goes on after this line, so that a line with several "(" is looked at once.
      open = bytes.find('(', offset + line.size() - block.begin);
      if (namedOpen(line)) {
        // Counts only the line ends since the last kept row, which works because the reader adds
        // the blocks in file order; counting from the start for each row would take far longer on
        // a large input.
        number += static_cast<std::size_t>(std::count(input + counted, input + offset, '\n'));
        counted = offset;
        std::optional<std::string_view> before = lineTextBefore(offset);
        namedRows_.push_back({std::string(line), number, block.table,
                              before ? std::optional<std::string>(*before) : std::nullopt});
      }
    }
  }
}

bool isBlankLine(std::string_view line) {
  return !line.empty() && line.find_first_not_of(" \t") == std::string_view::npos;
}

bool looksLikeSchemaLine(std::string_view line) {
  std::optional<std::size_t> open = namedOpen(line);
  if (!open) return false;
  // A column name, spaces and a type word.
  std::string_view inside = line.substr(*open + 1);
  std::size_t space = inside.find(' ');
  std::size_t end = inside.find_first_of(",()");
  // `end` is always found, as the line ends in ")". For "t(id int)" the space is at 2, the type at
  // 3 and `end` at 6, so it passes; "t(1,2 3)" fails because its "," comes before the space.
  if (space == 0 || space == std::string_view::npos || space > end) return false;
  std::size_t type = inside.find_first_not_of(' ', space);
  return type != std::string_view::npos && type < end;
}

bool mayBeSchemaLine(std::string_view line) {
  return namedOpen(line).has_value();
}

}  // namespace relalg
