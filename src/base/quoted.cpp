#include "base/quoted.h"

namespace relalg {

namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0 when none does.
// The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  return length;
}

// Whether the character of `length` bytes at text[at] is a control character: C0, DEL, or C1
// (U+0080 to U+009F, encoded C2 80 to C2 9F).
bool isControl(std::string_view text, std::size_t at, std::size_t length) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void appendHex(std::string& out, unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

}  // namespace

std::size_t appendShown(std::string& out, std::string_view text) {
  std::size_t columns = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      // Not UTF-8: this byte alone; the next may start a character.
      appendHex(out, static_cast<unsigned char>(text[at]));
      columns += 4;
      ++at;
    } else if (isControl(text, at, length)) {
      for (std::size_t i = 0; i < length; ++i)
        appendHex(out, static_cast<unsigned char>(text[at + i]));
      columns += 4 * length;
      at += length;
    } else {
      out.append(text.substr(at, length));
      columns += 1;
      at += length;
    }
  }
  return columns;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '"';
  appendShown(result, text);
  result += '"';
  return result;
}

std::size_t characterStart(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  for (std::size_t back = 1; back <= 3 && back <= at; ++back)
    if (sequenceLength(text, at - back) > back) return at - back;
  return at;
}

}  // namespace relalg
