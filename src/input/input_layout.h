// Where the lines of the input went: which lines made the query text, and where each table's rows
// stand in the input. The reader fills it in for every run at a cost of a few entries per block;
// the checks ask it, only when a message needs it, which line of the input a name or a row came
// from.
//
// Line numbers count from 1 and are those of the input file. The input must stay as the reader
// left it (the catalog keeps it): every line end of the file is still one "\n" there, so a line's
// number is one more than the "\n" before it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relalg {

struct InputLayout {
  const char* input = nullptr;
  std::size_t size = 0;
  // Where each line of the query block starts in the query text; line i of the file is entry
  // i - 1, as the query block starts the file.
  std::vector<std::size_t> queryLines;
  // The rows of each table block: the bytes [begin, end) of the input, whole lines.
  struct Rows {
    std::string table;  // the table's name when it was read
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Rows> rows;

  // A line of the input: its number and its text without the line end.
  struct Line {
    std::size_t number;
    std::string_view text;
  };

  // The number of the line that holds byte `offset` of the input.
  std::size_t lineNumberAt(std::size_t offset) const;
  // The line before the one that starts at byte `offset`, when there is one.
  std::optional<Line> lineBefore(std::size_t offset) const;
  // Its text alone, without counting lines.
  std::optional<std::string_view> lineTextBefore(std::size_t offset) const;
  // The text, without the line end, of the line that holds byte `offset`, which is no line end.
  std::string_view lineAt(std::size_t offset) const;

  // The line of the query block that holds byte `position` of `query`.
  Line queryLineAt(std::string_view query, std::size_t position) const;
  // The first line of the query block after the first that starts with `prefix`.
  std::optional<Line> queryLineStarting(std::string_view query, std::string_view prefix) const;

  // The first row, in file order, that starts with `prefix`: its line, its table's name and the
  // line before it. Only rows that start with a name and "(" are found, as keepNamedRows saw them.
  struct RowLine {
    Line line;
    std::string_view table;
    std::optional<Line> before;
  };
  std::optional<RowLine> rowStarting(std::string_view prefix) const;

  // Copies the rows that start with a name and "(" while the input is as the reader left it:
  // once the query runs, the storage may give the pages of lines it gathered elsewhere back.
  void keepNamedRows();

 private:
  struct KeptRow {
    std::string text;
    std::size_t number;
    std::string table;
    std::optional<std::string> before;
  };
  std::vector<KeptRow> namedRows_;
};

// True for a line of spaces and tabs only (and at least one of them).
bool isBlankLine(std::string_view line);

// True for a line that reads like a table's schema line: a name, "(", a first column and its type
// ("id int"), and ")" at the end.
bool looksLikeSchemaLine(std::string_view line);

// True for a line that could be a schema line: a name, "(" and ")" at the end.
bool mayBeSchemaLine(std::string_view line);

}  // namespace relalg
