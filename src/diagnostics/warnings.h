// The warnings of a run: mistakes that leave the result as the language defines it, but probably
// not as the user meant it. Each goes to standard error as "relalg: warning: <message>" (another
// program's name in place of "relalg" when it runs the same checks), with the query and a caret
// under the place it is about when it has one. The exit status never changes.
//
// At most `limit` warnings are shown; finish() then says how many more there were. A warning
// given twice with the same text and place is shown once.
#pragma once

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace relalg {

class Warnings {
 public:
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDefaultLimit = 20;

  // A sink that is not enabled takes every warning and shows none.
  Warnings(std::ostream& out, bool enabled, std::size_t limit = kDefaultLimit,
           std::string_view program = "relalg")
      : out_(out), enabled_(enabled), limit_(limit), program_(program) {}

  bool enabled() const { return enabled_; }
  // Whether the next warning is shown.
  bool showsMore() const { return enabled_ && count_ < limit_; }

  void add(const std::string& message) { add(message, {}, kNoPosition); }
  // With the query's lines pointing at byte `position` of `query`.
  void add(const std::string& message, std::string_view query, std::size_t position);

  // Says how many warnings were not shown, if any.
  void finish();

  std::size_t count() const { return count_; }

 private:
  std::ostream& out_;
  bool enabled_;
  std::size_t limit_;
  std::string_view program_;
  std::size_t count_ = 0;
  std::set<std::pair<std::string, std::size_t>> given_;
};

// Whether the environment's RELALG_WARNINGS value (null when unset) asks for warnings: all but
// "0" do.
bool warningsWanted(const char* value);

}  // namespace relalg
