// The exit statuses every program of relalg returns, and the page shows.
#pragma once

namespace relalg {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitQueryError = 1;  // the query cannot be evaluated
inline constexpr int kExitFileError = 2;   // a file cannot be read or written

}  // namespace relalg
