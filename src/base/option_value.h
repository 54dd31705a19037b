// The value of a command-line option that takes one, for the programs' command lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace relalg {

// The option's name in `argument`: the text before its "=", or all of it.
inline std::string_view optionName(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

// The value of the option `argv[index]`: after its "=" ("--data=DIR"), or else the next argument
// ("--data DIR"), which `index` then moves past. Nothing when the option is the last argument
// and has no "=".
inline std::optional<std::string_view> optionValue(int argc, const char* const* argv, int& index) {
  std::string_view argument = argv[index];
  std::size_t equals = argument.find('=');
  if (equals != std::string_view::npos) return argument.substr(equals + 1);
  if (index + 1 < argc) return std::string_view(argv[++index]);
  return std::nullopt;
}

}  // namespace relalg
