#include "input/input_reader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "input/wide_rows.h"
#include "platform/line_end.h"

namespace relalg {

namespace {

// The first place in [begin, end) where the plain run of lines stops: a "\r", or the first
// "\n" of a "\n\n"; nullptr when there is none. Sixteen positions at a time: the bytes that are
// "\n" and followed by "\n", and those that are "\r", are found by comparing the block and the
// block one byte further on.
const char* findRunStop(const char* begin, const char* end) {
  const char* at = begin;
#if defined(RELALG_SSE2)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i returns = _mm_set1_epi8('\r');
  for (; end - at >= 17; at += 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    __m128i doubled = _mm_and_si128(_mm_cmpeq_epi8(here, feeds), _mm_cmpeq_epi8(next, feeds));
    if (_mm_movemask_epi8(_mm_or_si128(doubled, _mm_cmpeq_epi8(here, returns))) != 0) break;
  }
#endif
  for (; at != end; ++at) {
    if (*at == '\r') return at;
    if (*at == '\n' && end - at >= 2 && at[1] == '\n') return at;
  }
  return nullptr;
}

// The end of the run of lines from `pos` (a line start) that holds no "\r" and ends before the
// first empty line or at the last "\n" of the input; `pos` itself when the line at `pos` is empty
// or holds a "\r", which needs the line-by-line path. The search stops at the first such line,
// so that a file with "\r\n" line ends is still read in linear time.
std::size_t plainLinesEnd(const char* input, std::size_t pos, std::size_t size) {
  const char* begin = input + pos;
  const char* end = input + size;
  if (*begin == '\n') return pos;
  const char* stop = findRunStop(begin, end);
  const char* lastFeed;
  if (stop == nullptr) {
    lastFeed = platform::findLastLineFeed(begin, size - pos);
  } else if (*stop == '\r') {
    // The lines before the one that holds the "\r".
    lastFeed = platform::findLastLineFeed(begin, static_cast<std::size_t>(stop - begin));
  } else {
    lastFeed = stop;
  }
  if (lastFeed == nullptr) return pos;
  return static_cast<std::size_t>(lastFeed + 1 - input);
}

}  // namespace

std::string readInput(char* input, std::size_t size, TableCatalog& catalog, OutputBuffer& echo,
                      InputNotes* notes, InputLayout* layout) {
  std::string query;
  std::string header;
  // 64-bit counts: a file of billions of empty lines must not overflow them.
  std::int64_t blockNumber = 0;  // empty lines read so far
  std::int64_t tableBlock = 0;   // the block of the current table
  Table* currentTable = nullptr;
  std::int64_t blankRun = 0;

  // Most of the echo is the input itself: runs of bytes that pass unchanged go out in one piece.
  std::size_t spanStart = 0;
  auto echoUpTo = [&](std::size_t end) {
    echo.append(std::string_view(input + spanStart, end - spanStart));
  };

  // Only for the notes: the rows of the current table, and the first line of the current block.
  std::optional<WideRowCounter> wideRows;
  std::string* sample = nullptr;  // the current table's, while it takes more lines
  auto noteRows = [&](const char* begin, const char* end) {
    wideRows->addLines(begin, end);
    if (sample == nullptr) return;
    std::size_t room = InputNotes::kSampledBytes - sample->size();
    if (static_cast<std::size_t>(end - begin) > room) {
      // Whole lines only.
      const char* last = platform::findLastLineFeed(begin, room);
      end = last == nullptr ? begin : last + 1;
      sample->append(begin, end);
      sample = nullptr;
      return;
    }
    sample->append(begin, end);
  };
  auto endTable = [&] {
    if (!wideRows) return;
    WideRowCounter::Result wide = wideRows->result();
    if (wide.count > 0) notes->wideRows.push_back({currentTable, wide.count, wide.first});
    wideRows.reset();
  };
  // The rows of the current table start here in the input.
  std::size_t rowsBegin = 0;
  auto endRows = [&](std::size_t end) {
    if (layout && blockNumber > 0 && blockNumber == tableBlock && end > rowsBegin)
      layout->rows.push_back({currentTable->name, rowsBegin, end});
  };
  if (layout) {
    layout->input = input;
    layout->size = size;
  }

  std::string_view blockStart;
  auto endBlock = [&] {
    if (notes && blockNumber > 0 && blockNumber != tableBlock && !blockStart.empty())
      notes->blocksWithoutSchema.emplace_back(blockStart);
    blockStart = {};
  };

  // Rows of the current table that end in a plain "\n" are handed over as whole blocks of lines.
  std::size_t rowBlockStart = 0, rowBlockEnd = 0;
  auto endRowBlock = [&] {
    if (rowBlockEnd > rowBlockStart) {
      currentTable->rows.insertLines(input + rowBlockStart, input + rowBlockEnd);
      if (wideRows) noteRows(input + rowBlockStart, input + rowBlockEnd);
    }
    rowBlockStart = rowBlockEnd = 0;
  };

  std::size_t pos = 0;
  while (pos < size) {
    if (blockNumber > 0 && blockNumber == tableBlock) {
      // Rows of a table up to the next empty line: when none of them ends in "\r\n", they pass
      // to the table and to the echo unchanged, without looking at each line.
      std::size_t linesEnd = plainLinesEnd(input, pos, size);
      if (linesEnd > pos) {
        if (rowBlockEnd != pos) endRowBlock(), rowBlockStart = pos;
        rowBlockEnd = linesEnd;
        blankRun = 0;
        pos = linesEnd;
        continue;
      }
    }
    const char* feed = static_cast<const char*>(std::memchr(input + pos, '\n', size - pos));
    std::size_t lineEnd = feed ? static_cast<std::size_t>(feed - input) : size;
    std::size_t next = feed ? lineEnd + 1 : size;
    std::size_t textEnd = lineEnd;
    bool carriageReturn = feed && textEnd > pos && input[textEnd - 1] == '\r';
    if (carriageReturn) --textEnd;
    std::string_view line(input + pos, textEnd - pos);

    if (line.empty()) {
      endRows(pos);
      endRowBlock();
      endBlock();
      ++blockNumber;
      header.clear();
      ++blankRun;
      if (blankRun == 1 && !carriageReturn) {
        // The "\n" itself is the echo: the span goes on.
      } else {
        echoUpTo(pos);
        if (blankRun == 1) echo.append('\n');
        spanStart = next;
      }
      pos = next;
      continue;
    }

    blankRun = 0;
    if (!feed || carriageReturn) {
      echoUpTo(textEnd);
      echo.append('\n');
      spanStart = next;
      input[textEnd] = '\n';  // ends the row text where the line's text ends
      // The file's "\n" becomes "\r", so that each line end is still one "\n".
      if (carriageReturn) input[lineEnd] = '\r';
    }
    if (blockNumber == 0) {
      if (pos == 0 && line.starts_with(kByteOrderMark)) {
        line.remove_prefix(kByteOrderMark.size());
        if (notes) notes->byteOrderMark = true;
      }
      if (layout) layout->queryLines.push_back(query.size());
      query += line;
    } else if (blockNumber == tableBlock) {
      if (feed && !carriageReturn) {
        if (rowBlockEnd != pos) endRowBlock(), rowBlockStart = pos;
        rowBlockEnd = next;
      } else {
        endRowBlock();
        currentTable->addRow(input + pos);
        if (wideRows) noteRows(input + pos, input + textEnd + 1);
      }
    } else {
      if (blockStart.empty()) blockStart = line;
      header += line;
      if (line.back() == ')') {
        endTable();
        tableBlock = blockNumber;
        currentTable = &catalog.addTable(Table::fromSchemaLine(header));
        rowsBegin = next;
        sample = nullptr;
        if (notes) {
          wideRows.emplace(currentTable->columns.size());
          sample = &notes->samples.emplace_back(InputNotes::RowSample{catalog.tableCount() - 1, {}})
                        .lines;
        }
      }
    }
    pos = next;
  }
  if (currentTable != nullptr) endRowBlock();
  endRows(size);
  endTable();
  endBlock();
  echoUpTo(size);
  if (blankRun == 0) echo.append('\n');
  return query;
}

}  // namespace relalg
