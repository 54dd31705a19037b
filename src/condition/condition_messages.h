// The texts of the errors a condition can stop a select with. The plain pass and the compiled
// program both build their messages here, so that they say the same thing for the same fault.
#pragma once

#include <string>
#include <string_view>

namespace relalg {

// A comparison, AND or OR whose argument text has fewer than two non-empty pieces.
std::string tooFewArgumentsMessage(std::string_view keyword, std::string_view condition);

// A ")" read while no call is open.
std::string unmatchedCloseMessage(std::string_view condition);

// A comparison needs the value of `column`, but the row has fewer values than its position.
std::string shortRowMessage(std::string_view table, std::string_view row, std::string_view column);

}  // namespace relalg
