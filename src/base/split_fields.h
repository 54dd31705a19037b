// Cutting texts into pieces at delimiter characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace relalg {

// Appends to `pieces` the maximal runs of characters of `text` that are not in `delimiters`, in
// order. Each character of `delimiters` separates on its own. Leading, trailing and repeated
// delimiters give no empty piece. `pieces` is not cleared first.
void splitFields(std::string_view text, std::vector<std::string>& pieces,
                 std::string_view delimiters);

}  // namespace relalg
