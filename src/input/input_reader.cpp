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

// One line of the input: its text [begin, textEnd) without the line end, which is "\n"
// (`feed`), "\r\n" (also `carriageReturn`) or, for a last line without one, nothing.
struct Line {
  std::size_t begin;
  std::size_t textEnd;
  std::size_t lineEnd;  // where the "\n" stands, or the end of the input
  std::size_t next;     // where the next line starts
  bool feed;
  bool carriageReturn;
  std::string_view text;
};

// One pass over the input. The members are what the steps share: where the blocks and the
// current table stand, the span of input the echo copies unchanged, the rows handed over as a
// block, and what the notes and the layout gather.
class InputReader {
 public:
  InputReader(char* input, std::size_t size, TableCatalog& catalog, OutputBuffer& echo,
              InputNotes* notes, InputLayout* layout)
      : input_(input),
        size_(size),
        catalog_(catalog),
        echo_(echo),
        notes_(notes),
        layout_(layout) {}

  // Reads the whole input and returns the query text.
  std::string read() {
    if (layout_) {
      layout_->input = input_;
      layout_->size = size_;
    }
    std::size_t pos = 0;
    while (pos < size_) {
      std::size_t linesEnd = inTable() ? plainLinesEnd(input_, pos, size_) : pos;
      pos = linesEnd > pos ? takePlainRows(pos, linesEnd) : readLine(lineAt(pos));
    }
    if (currentTable_ != nullptr) endRowBlock();
    endRows(size_);
    endTable();
    endBlock();
    echoUpTo(size_);
    if (blankRun_ == 0) echo_.append('\n');
    return std::move(query_);
  }

 private:
  // Whether the current block is a table's, past its schema line: its lines are rows.
  bool inTable() const { return blockNumber_ > 0 && blockNumber_ == tableBlock_; }

  Line lineAt(std::size_t pos) const {
    const char* feed = static_cast<const char*>(std::memchr(input_ + pos, '\n', size_ - pos));
    Line line;
    line.begin = pos;
    line.feed = feed != nullptr;
    line.lineEnd = feed ? static_cast<std::size_t>(feed - input_) : size_;
    line.next = feed ? line.lineEnd + 1 : size_;
    line.textEnd = line.lineEnd;
    line.carriageReturn = feed && line.textEnd > pos && input_[line.textEnd - 1] == '\r';
    if (line.carriageReturn) --line.textEnd;
    line.text = std::string_view(input_ + pos, line.textEnd - pos);
    return line;
  }

  // Applies to rows of a table up to the next empty line when none of them ends in "\r\n"
  // (plainLinesEnd): they pass to the table and to the echo unchanged, without a look at each
  // line. Returns where the next read starts.
  std::size_t takePlainRows(std::size_t pos, std::size_t linesEnd) {
    if (rowBlockEnd_ != pos) endRowBlock(), rowBlockStart_ = pos;
    rowBlockEnd_ = linesEnd;
    blankRun_ = 0;
    return linesEnd;
  }

  // Any other line, one at a time: an empty line, a line of the query, a row, or a line of a
  // schema. Returns where the next read starts.
  std::size_t readLine(const Line& line) {
    if (line.text.empty()) {
      readEmptyLine(line);
      return line.next;
    }
    blankRun_ = 0;
    if (!line.feed || line.carriageReturn) endLineInPlace(line);
    if (blockNumber_ == 0) {
      readQueryLine(line);
    } else if (blockNumber_ == tableBlock_) {
      readRow(line);
    } else {
      readSchemaLine(line);
    }
    return line.next;
  }

  // An empty line ends the block; a run of them is echoed as one "\n".
  void readEmptyLine(const Line& line) {
    endRows(line.begin);
    endRowBlock();
    endBlock();
    ++blockNumber_;
    header_.clear();
    ++blankRun_;
    if (blankRun_ == 1 && !line.carriageReturn) {
      // The "\n" itself is the echo: the span goes on.
    } else {
      echoUpTo(line.begin);
      if (blankRun_ == 1) echo_.append('\n');
      spanStart_ = line.next;
    }
  }

  // A line that ends in "\r\n" or without a line end: echoed with a "\n" of its own, and its
  // text ended with a "\n" in place.
  void endLineInPlace(const Line& line) {
    echoUpTo(line.textEnd);
    echo_.append('\n');
    spanStart_ = line.next;
    input_[line.textEnd] = '\n';  // ends the row text where the line's text ends
    // The file's "\n" becomes "\r", so that each line end is still one "\n".
    if (line.carriageReturn) input_[line.lineEnd] = '\r';
  }

  void readQueryLine(const Line& line) {
    std::string_view text = line.text;
    if (line.begin == 0 && text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
      if (notes_) notes_->byteOrderMark = true;
    }
    if (layout_) layout_->queryLines.push_back(query_.size());
    query_ += text;
  }

  // A row that ends in a plain "\n" joins the block of rows handed over at once; any other is
  // added on its own.
  void readRow(const Line& line) {
    if (line.feed && !line.carriageReturn) {
      if (rowBlockEnd_ != line.begin) endRowBlock(), rowBlockStart_ = line.begin;
      rowBlockEnd_ = line.next;
    } else {
      endRowBlock();
      currentTable_->addRow(input_ + line.begin);
      if (wideRows_) noteRows(input_ + line.begin, input_ + line.textEnd + 1);
    }
  }

  // The lines of a block up to the first one ending in ")" make its schema line, which starts
  // a table.
  void readSchemaLine(const Line& line) {
    if (blockStart_.empty()) blockStart_ = line.text;
    header_ += line.text;
    if (line.text.back() != ')') return;
    endTable();
    tableBlock_ = blockNumber_;
    currentTable_ = &catalog_.addTable(Table::fromSchemaLine(header_));
    rowsBegin_ = line.next;
    sample_ = nullptr;
    if (notes_) {
      wideRows_.emplace(currentTable_->columns.size());
      sample_ =
          &notes_->samples.emplace_back(InputNotes::RowSample{catalog_.tableCount() - 1, {}}).lines;
    }
  }

  // Most of the echo is the input itself: runs of bytes that pass unchanged go out in one piece.
  void echoUpTo(std::size_t end) {
    echo_.append(std::string_view(input_ + spanStart_, end - spanStart_));
  }

  // Hands the block of rows over to the current table.
  void endRowBlock() {
    if (rowBlockEnd_ > rowBlockStart_) {
      currentTable_->rows.insertLines(input_ + rowBlockStart_, input_ + rowBlockEnd_);
      if (wideRows_) noteRows(input_ + rowBlockStart_, input_ + rowBlockEnd_);
    }
    rowBlockStart_ = rowBlockEnd_ = 0;
  }

  // Only for the notes: counts wide rows among the lines [begin, end) and samples them.
  void noteRows(const char* begin, const char* end) {
    wideRows_->addLines(begin, end);
    if (sample_ == nullptr) return;
    std::size_t room = InputNotes::kSampledBytes - sample_->size();
    if (static_cast<std::size_t>(end - begin) > room) {
      // Whole lines only.
      const char* last = platform::findLastLineFeed(begin, room);
      end = last == nullptr ? begin : last + 1;
      sample_->append(begin, end);
      sample_ = nullptr;
      return;
    }
    sample_->append(begin, end);
  }

  void endTable() {
    if (!wideRows_) return;
    WideRowCounter::Result wide = wideRows_->result();
    if (wide.count > 0) notes_->wideRows.push_back({currentTable_, wide.count, wide.first});
    wideRows_.reset();
  }

  void endRows(std::size_t end) {
    if (layout_ && inTable() && end > rowsBegin_)
      layout_->rows.push_back({currentTable_->name, rowsBegin_, end});
  }

  void endBlock() {
    if (notes_ && blockNumber_ > 0 && blockNumber_ != tableBlock_ && !blockStart_.empty())
      notes_->blocksWithoutSchema.emplace_back(blockStart_);
    blockStart_ = {};
  }

  char* input_;
  std::size_t size_;
  TableCatalog& catalog_;
  OutputBuffer& echo_;
  InputNotes* notes_;
  InputLayout* layout_;

  std::string query_;
  std::string header_;
  // 64-bit counts: a file of billions of empty lines must not overflow them.
  std::int64_t blockNumber_ = 0;  // empty lines read so far
  std::int64_t tableBlock_ = 0;   // the block of the current table
  Table* currentTable_ = nullptr;
  std::int64_t blankRun_ = 0;
  std::size_t spanStart_ = 0;  // where the bytes the echo has not taken yet start
  // Only for the notes: the rows of the current table, and the first line of the current block.
  std::optional<WideRowCounter> wideRows_;
  std::string* sample_ = nullptr;  // the current table's, while it takes more lines
  std::string_view blockStart_;
  std::size_t rowsBegin_ = 0;  // where the rows of the current table start in the input
  // Rows of the current table that end in a plain "\n", handed over as one block of lines.
  std::size_t rowBlockStart_ = 0, rowBlockEnd_ = 0;
};

}  // namespace

std::string readInput(char* input, std::size_t size, TableCatalog& catalog, OutputBuffer& echo,
                      InputNotes* notes, InputLayout* layout) {
  return InputReader(input, size, catalog, echo, notes, layout).read();
}

}  // namespace relalg
