/*
 * Walks a text one whole UTF-8 sequence at a time to find the first malformed one, and turns what
 * it finds into the reason a dialect cannot store the text.
 */
#include "sql_text/stored_text.h"

#include <cstdint>

namespace relalg {

namespace {

std::string hexByte(unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t low = 0x80, high = 0xbf;  // the range of the byte after the lead
  // Leads 0xc0 and 0xc1 could only start overlong forms, so they end in the last branch with stray
  // continuation bytes and leads above 0xf4.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong form
    if (lead == 0xed) high = 0x9f;  // no surrogate
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // no overlong form
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // This must precede the reads below, which index past the lead unchecked; a sequence cut off by
  // the end of the text counts as malformed.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  return length;
}

}  // namespace

std::size_t firstNonUtf8Byte(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = sequenceLength(text, at);
    // The offset is that of the lead, even when a later byte is at fault: 'a' followed by e2 82
    // gives 1.
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::optional<std::string> unstorableText(std::string_view text, Dialect dialect) {
  // Tested apart from the scan and for every dialect, because a zero byte is well-formed UTF-8 and
  // would pass it.
  std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos)
    return "holds a zero byte (byte " + std::to_string(zero + 1) + "), which no SQL text can hold";
  if (!storesOnlyUtf8(dialect)) return std::nullopt;
  std::size_t bad = firstNonUtf8Byte(text);
  if (bad == std::string_view::npos) return std::nullopt;
  return "holds the byte " + hexByte(static_cast<unsigned char>(text[bad])) + " (byte " +
         std::to_string(bad + 1) + "), which is not UTF-8; " + std::string(engineName(dialect)) +
         " keeps text only as UTF-8";
}

}  // namespace relalg
