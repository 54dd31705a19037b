// A text as a JSON string: in double quotes, with '"', '\' and the control bytes escaped. Other
// bytes pass as they are, so a UTF-8 text stays UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace relalg {

// Appends `text` to `out` as a JSON string.
void appendJsonString(std::string& out, std::string_view text);

// `text` as a JSON string.
std::string jsonString(std::string_view text);

}  // namespace relalg
