#include "condition/condition_messages.h"

namespace {

// The text in double quotes. Control bytes are written as \xNN: they would be invisible, and
// a zero byte would cut the message short wherever it is read as a C string.
std::string quoted(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size() + 2);
  result += '"';
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      result += "\\x";
      result += kHexDigits[byte >> 4];
      result += kHexDigits[byte & 0xF];
    } else {
      result += c;
    }
  }
  result += '"';
  return result;
}

}  // namespace

std::string tooFewArgumentsMessage(std::string_view keyword, std::string_view condition) {
  return std::string(keyword) + " needs two non-empty arguments in the condition " +
         quoted(condition);
}

std::string unmatchedCloseMessage(std::string_view condition) {
  return "\")\" closes no open call in the condition " + quoted(condition);
}

std::string shortRowMessage(std::string_view table, std::string_view row, std::string_view column) {
  return "row " + quoted(row) + " of table " + quoted(table) + " has no value for column " +
         quoted(column);
}
