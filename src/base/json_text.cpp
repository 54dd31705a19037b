/*
 * Escapes text for JSON in one pass over its bytes, appending to a buffer the caller owns.
 */
#include "base/json_text.h"

#include <cstdio>

namespace relalg {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Bytes from 0x80 up may be negative as plain char and would pass the test below.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

}  // namespace relalg
