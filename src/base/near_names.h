// Telling which name a user probably meant: for the "did you mean" of warnings and errors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relalg {

// How close `written` is to `name`, or nothing when it is not close. Lower is closer:
//   0  the same once spaces at both ends are dropped ("name " for "name")
//   1  the same but for the case of ASCII letters ("Dept" for "dept")
//   2  for a name of at least four bytes: one byte inserted, dropped, changed or two
//      neighbours swapped, letter case aside ("dpt", "deptt", "dapt", "dpet" for "dept")
// A text equal to the name is not close: it is the name.
std::optional<int> nameDistance(std::string_view written, std::string_view name);

// The name among `names` that `written` is closest to, when exactly one is closest.
std::optional<std::string> nearestName(std::string_view written,
                                       const std::vector<std::string>& names);
std::optional<std::string> nearestName(std::string_view written,
                                       const std::vector<std::string_view>& names);

// "; did you mean "name"?" for the nearest name, else the empty text.
std::string didYouMean(std::string_view written, const std::vector<std::string>& names);

}  // namespace relalg
