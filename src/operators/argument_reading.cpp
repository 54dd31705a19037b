/*
 * Turns an argument text into offsets and sizes within that text, so a reading means something
 * only beside the text it was made from. readArguments chooses the cuts by form and hands the
 * nested rename form to a helper. Missing pieces leave parts of the reading empty, which callers
 * test for before they use them, as findTablePair does. partPastFirstComma answers from the form
 * alone.
 */
#include "operators/argument_reading.h"

namespace relalg {

namespace {

ArgumentReading readTableAndName(std::string_view arguments) {
  ArgumentReading reading;
  std::vector<TextRange> pieces = fieldRanges(arguments, ",");
  if (pieces.empty()) return reading;
  reading.sources.push_back(pieces[0]);
  if (pieces.size() < 2) return reading;
  // "N(c1" cut at "(": the new name, then the first new column name.
  std::vector<TextRange> head = fieldRanges(pieces[1].in(arguments), "(");
  // Without a usable "(" the source stays in the reading, but newName is unset and columns is
  // empty.
  if (pieces[1].in(arguments).find('(') == std::string_view::npos || head.size() < 2)
    return reading;
  // The ranges in head count from the start of the second piece, so base moves them to the whole
  // text. "T,N(c1,c2)" has that piece at offset 2, giving N at 2, c1 at 4 and c2 at 7.
  std::size_t base = pieces[1].offset;
  reading.newName = TextRange{base + head[0].offset, head[0].size};
  reading.columns.push_back({base + head[1].offset, head[1].size});
  reading.columns.insert(reading.columns.end(), pieces.begin() + 2, pieces.end());
  --reading.columns.back().size;
  return reading;
}

}  // namespace

ArgumentReading readArguments(ArgumentForm form, std::string_view arguments) {
  ArgumentReading reading;
  switch (form) {
    case ArgumentForm::kTwoTables: {
      std::vector<TextRange> pieces = fieldRanges(arguments, ",");
      // The cap keeps both iterator ranges inside pieces: "A" gives one source and nothing
      // ignored, "A,B,C" two sources and C ignored.
      std::size_t sources = pieces.size() < 2 ? pieces.size() : 2;
      reading.sources.assign(pieces.begin(), pieces.begin() + sources);
      reading.ignored.assign(pieces.begin() + sources, pieces.end());
      break;
    }
    case ArgumentForm::kTableAndColumns: {
      std::vector<TextRange> pieces = fieldRanges(arguments, ",");
      if (pieces.empty()) break;
      reading.sources.push_back(pieces[0]);
      reading.columns.assign(pieces.begin() + 1, pieces.end());
      break;
    }
    case ArgumentForm::kTableAndName:
      reading = readTableAndName(arguments);
      break;
    case ArgumentForm::kTableAndCondition: {
      // No "," at all: the whole text is both the table's name and the condition.
      std::size_t comma = arguments.find(',');
      if (comma == std::string_view::npos) {
        reading.sources.push_back({0, arguments.size()});
        reading.condition = TextRange{0, arguments.size()};
      } else {
        // Later commas stay in the condition: "T,a=1,b" gives source {0, 1} and condition {2, 5},
        // which is "a=1,b".
        reading.sources.push_back({0, comma});
        reading.condition = TextRange{comma + 1, arguments.size() - comma - 1};
      }
      break;
    }
  }
  return reading;
}

ArgumentPart partPastFirstComma(ArgumentForm form) {
  switch (form) {
    case ArgumentForm::kTwoTables:
    case ArgumentForm::kTableAndColumns:
      return ArgumentPart::kTable;
    case ArgumentForm::kTableAndName:
      return ArgumentPart::kNewName;
    case ArgumentForm::kTableAndCondition:
      return ArgumentPart::kCondition;
  }
  return ArgumentPart::kTable;
}

}  // namespace relalg
