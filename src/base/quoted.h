// Texts quoted for diagnostics.
#pragma once

#include <string>
#include <string_view>

namespace relalg {

// The text in double quotes, so that stray spaces show. Control bytes are written as \xNN: they
// would be invisible, and a zero byte would cut the message short wherever it is read as a C
// string.
std::string quoted(std::string_view text);

}  // namespace relalg
