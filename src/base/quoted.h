// How text from the input is shown in diagnostics: safe for a terminal, and quoted.
//
// A message must be valid UTF-8 without control characters (its own line feeds aside): a stray
// byte of a binary file or of another encoding would otherwise reach the terminal raw, where it
// may garble the line or start an escape sequence, and a zero byte would cut the message short
// wherever it is read as a C string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relalg {

// Appends `text` to `out` as a diagnostic shows it: every valid UTF-8 character that is not a
// control character unchanged; every other byte as \xNN (upper-case hex). That is each byte
// outside a well-formed UTF-8 sequence (a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate, a code point past U+10FFFF, the bytes C0, C1 and F5 to FF), and
// each byte of a control character (below 0x20, 0x7F, U+0080 to U+009F).
// Returns the columns a terminal gives what was appended: 4 for each \xNN, 1 for each other
// character.
std::size_t appendShown(std::string& out, std::string_view text);

// The text shown as appendShown does, in double quotes, so that stray spaces show.
std::string quoted(std::string_view text);

// Where the character that holds byte `at` of `text` starts: `at` itself unless it lies inside
// a well-formed multi-byte UTF-8 sequence, else that sequence's first byte. A cut there leaves
// every character whole.
std::size_t characterStart(std::string_view text, std::size_t at);

}  // namespace relalg
