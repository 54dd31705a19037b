/*
 * Finds lines that seem to have been joined to the block above because no empty line separates
 * them, and words the explanation. Two functions search on request, by table name or by query
 * position, and return a phrase for the caller's message, empty when there is nothing to say. The
 * third scans the rows of each table and adds its warnings itself. All of them check whether the
 * line before holds only blanks, since that changes the advice.
 */
#include "diagnostics/layout_checks.h"

#include <optional>

#include "base/quoted_excerpt.h"

namespace relalg {

namespace {

using Line = InputLayout::Line;

std::string lineName(const Line& line) {
  return "line " + std::to_string(line.number) + " of the input, " + quotedExcerpt(line.text) + ",";
}

// How a line that was read as `readAs` goes on: the line of spaces before it, or the question
// whether an empty line is missing.
std::string gluedLine(const Line& line, const std::string& readAs,
                      const std::optional<Line>& before) {
  std::string message = lineName(line) + " was read as " + readAs;
  if (before && isBlankLine(before->text))
    return message + ": line " + std::to_string(before->number) +
           " before it holds only spaces or tabs, and only an empty line ends a block";
  return message + ": is an empty line missing before it?";
}

// The query line before `line`.
std::optional<Line> queryLineBefore(const InputLayout& layout, std::string_view query,
                                    const Line& line) {
  if (line.number < 2) return std::nullopt;
  return layout.queryLineAt(query, layout.queryLines[line.number - 2]);
}

}  // namespace

std::string gluedLineOf(const InputLayout& layout, std::string_view query, std::string_view name) {
  if (name.empty()) return {};
  // The "(" ends the name, so a search for "emp" does not take a line that starts with "emp2(".
  std::string prefix = std::string(name) + "(";
  // The query is searched before the rows, so a line there wins when both have a match.
  if (std::optional<Line> line = layout.queryLineStarting(query, prefix))
    return gluedLine(*line, "part of the query", queryLineBefore(layout, query, *line));
  if (std::optional<InputLayout::RowLine> row = layout.rowStarting(prefix))
    return gluedLine(row->line, "a row of " + quotedExcerpt(row->table), row->before);
  return {};
}

std::string gluedQueryLine(const InputLayout& layout, std::string_view query,
                           std::size_t position) {
  if (layout.queryLines.empty()) return {};
  Line line = layout.queryLineAt(query, position);
  // The first line has nothing before it to be joined to.
  if (line.number < 2) return {};
  return gluedLine(line, "part of the query", queryLineBefore(layout, query, line));
}

void checkRowLayout(const InputLayout& layout, Warnings& warnings) {
  if (!warnings.enabled()) return;
  const char* input = layout.input;
  for (const InputLayout::Rows& block : layout.rows) {
    std::string_view bytes(input + block.begin, block.end - block.begin);
    std::optional<Line> first;
    std::optional<Line> firstBefore;
    std::size_t count = 0;
    // Rows that end in ")": each ")" followed by the line's end.
    for (std::size_t at = bytes.find(')'); at != std::string_view::npos;
         at = bytes.find(')', at + 1)) {
      // The next byte is read from the input because the view stops at block.end, and a ")" at its
      // end has its line break outside. Each line passes this test at most once, so count counts
      // rows.
      if (input[block.begin + at + 1] != '\n') continue;
      std::string_view text = layout.lineAt(block.begin + at);
      if (!mayBeSchemaLine(text)) continue;
      // This works because text is a view into the same input buffer, which makes the pointer
      // difference an offset.
      std::size_t start = static_cast<std::size_t>(text.data() - input);
      // A line with the weaker likeness counts only when the line before it holds nothing but
      // blanks.
      if (!looksLikeSchemaLine(text)) {
        std::optional<std::string_view> before = layout.lineTextBefore(start);
        if (!before || !isBlankLine(*before)) continue;
      }
      // Only the first such row is kept for the message; later ones just raise the count, so a
      // block gets at most one warning.
      if (count++ == 0) {
        first = Line{layout.lineNumberAt(start), text};
        firstBefore = layout.lineBefore(start);
      }
    }
    if (count == 0) continue;
    std::string message = lineName(*first) +
                          " looks like a table's schema line but was read as a row of " +
                          quotedExcerpt(block.table);
    if (firstBefore && isBlankLine(firstBefore->text))
      message += ": line " + std::to_string(firstBefore->number) +
                 " before it holds only spaces or tabs, and only an empty line ends a block; " +
                 "make it empty";
    else
      message += ": if it starts a table, put an empty line before it";
    if (count > 1)
      message += " (" + std::to_string(count) + " rows of " + quotedExcerpt(block.table) +
                 " look like schema lines)";
    warnings.add(message);
  }
}

}  // namespace relalg
