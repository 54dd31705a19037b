#include "base/split_fields.h"

namespace relalg {

void splitFields(std::string_view text, std::vector<std::string>& pieces,
                 std::string_view delimiters) {
  std::size_t start = text.find_first_not_of(delimiters);
  while (start != std::string_view::npos) {
    std::size_t end = text.find_first_of(delimiters, start);
    pieces.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = text.find_first_not_of(delimiters, end);
  }
}

}  // namespace relalg
