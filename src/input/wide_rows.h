// Finding the rows of an input table that hold more values than the table has columns, such as
// "1,ann,sales,900" under "emp(id int,name text,dept text)": the extra values stay part of the
// row, unseen until the row is printed.
//
// A row of such a table holds at least as many "," as the table has columns. The rows of a table
// come as blocks of lines in file order. The first kExactBytes of a table's lines are looked at
// row by row; beyond that, only the number of "," and of lines is counted (about as fast as
// reading the bytes), and the lines are looked at row by row only when those numbers do not fit a
// table whose every row has exactly one value per column. Long and short rows that make up for
// each other exactly, all past the first kExactBytes, go unnoticed; nothing else does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace relalg {

class WideRowCounter {
 public:
  static constexpr std::size_t kExactBytes = std::size_t{64} << 10;

  explicit WideRowCounter(std::size_t columns) : columns_(columns) {}

  // The lines [begin, end), each ending in "\n"; they must stay in place until result().
  void addLines(const char* begin, const char* end);

  struct Result {
    std::size_t count = 0;
    std::string_view first;  // the first such row in file order, without its "\n"
  };
  Result result();

 private:
  void countExactly(const char* begin, const char* end);

  std::size_t columns_;
  std::size_t exactBytes_ = 0;
  Result found_;
  // Lines past the first kExactBytes, and their numbers of "," and of lines.
  std::vector<std::pair<const char*, const char*>> counted_;
  std::uint64_t commas_ = 0;
  std::uint64_t lines_ = 0;
};

}  // namespace relalg
