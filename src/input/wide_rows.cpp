/*
 * Finds overlong rows in two stages, exact scanning first and cheap totals after. addLines()
 * spends the exact budget through countExactly(), then adds the commas and lines of later bytes to
 * running totals and remembers their ranges. result() tests the totals and, if they do not fit,
 * sends those ranges through countExactly() too. Both stages add to the same found_, so blocks
 * must arrive in file order for its first row to be the earliest.
 */
#include "input/wide_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/line_end.h"

namespace relalg {

namespace {

struct Counts {
  std::uint64_t commas = 0;
  std::uint64_t lines = 0;
};

// The "," and "\n" of [at, end), sixty-four bytes at a time: each byte's count is kept in a
// byte of a register, summed up before it could overflow (four per block, 63 blocks).
Counts countCommasAndLines(const char* at, const char* end) {
  Counts counts;
#if defined(RELALG_SSE2)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i commas = _mm_set1_epi8(',');
  const __m128i zero = _mm_setzero_si128();
  auto total = [&](__m128i perByte) {
    // Adds up each group of eight bytes into a 64-bit half; the two halves are then added.
    __m128i sums = _mm_sad_epu8(perByte, zero);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  };
  auto load = [](const char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  };
  while (end - at >= 64) {
    // A byte counter gains at most 4 per block, so 63 blocks reach 252; a 64th could reach 256 and
    // wrap to 0.
    std::size_t blocks = std::min<std::size_t>(63, static_cast<std::size_t>(end - at) / 64);
    const char* stop = at + 64 * blocks;
    __m128i commaCounts = zero, lineCounts = zero;
    for (; at != stop; at += 64) {
      __m128i a = load(at), b = load(at + 16), c = load(at + 32), d = load(at + 48);
      // A matching byte compares as 0xFF, which is -1, so subtracting it adds one.
      commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(a, commas));
      lineCounts = _mm_sub_epi8(lineCounts, _mm_cmpeq_epi8(a, feeds));
      commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(b, commas));
      lineCounts = _mm_sub_epi8(lineCounts, _mm_cmpeq_epi8(b, feeds));
      commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(c, commas));
      lineCounts = _mm_sub_epi8(lineCounts, _mm_cmpeq_epi8(c, feeds));
      commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(d, commas));
      lineCounts = _mm_sub_epi8(lineCounts, _mm_cmpeq_epi8(d, feeds));
    }
    counts.commas += total(commaCounts);
    counts.lines += total(lineCounts);
  }
#endif
  for (; at != end; ++at) {
    counts.commas += *at == ',';
    counts.lines += *at == '\n';
  }
  return counts;
}

}  // namespace

void WideRowCounter::addLines(const char* begin, const char* end) {
  if (exactBytes_ < kExactBytes) {
    // Whole lines up to the first kExactBytes of the table.
    std::size_t room = kExactBytes - exactBytes_;
    const char* cut = end;
    if (static_cast<std::size_t>(end - begin) > room) {
      // The search starts where the budget ends, so the line crossing it is still scanned whole:
      // with 10 bytes of room and 8-byte lines, the cut falls at 16.
      const char* feed =
          static_cast<const char*>(std::memchr(begin + room, '\n', end - (begin + room)));
      cut = feed == nullptr ? end : feed + 1;
    }
    countExactly(begin, cut);
    exactBytes_ += static_cast<std::size_t>(cut - begin);
    if (cut == end) return;
    exactBytes_ = kExactBytes;
    begin = cut;
  }
  Counts counts = countCommasAndLines(begin, end);
  commas_ += counts.commas;
  lines_ += counts.lines;
  counted_.emplace_back(begin, end);
}

WideRowCounter::Result WideRowCounter::result() {
  // Every row with exactly one value per column holds columns - 1 ",".
  bool fits = columns_ > 0 && commas_ == lines_ * (columns_ - 1);
  if (!fits)
    for (const auto& [begin, end] : counted_) countExactly(begin, end);
  // The ranges go but found_ stays, so a second call returns the same result without counting rows
  // twice.
  counted_.clear();
  commas_ = lines_ = 0;
  return found_;
}

void WideRowCounter::countExactly(const char* begin, const char* end) {
  std::size_t commas = 0;
  const char* lineStart = begin;
  for (const char* at = begin; at != end; ++at) {
    if (*at == ',') {
      ++commas;
    } else if (*at == '\n') {
      // With 3 columns a full row has 2 commas, so a third one means an extra value.
      if (commas >= columns_) {
        if (found_.count == 0)
          found_.first = std::string_view(lineStart, static_cast<std::size_t>(at - lineStart));
        ++found_.count;
      }
      commas = 0;
      lineStart = at + 1;
    }
  }
}

}  // namespace relalg
