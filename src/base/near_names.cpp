/*
 * Finds the one listed name close enough to a written text to be suggested. nameDistance tries its
 * tests from the closest kind of match to the loosest, so the first that holds gives the lowest
 * distance. nearestOf keeps the lowest distance over a list and gives nothing when two different
 * names share it. didYouMean turns that outcome into text to append to a message.
 */
#include "base/near_names.h"

#include <cstddef>
#include <utility>

#include "base/quoted.h"

namespace relalg {

namespace {

// In shorter names one edit changes too much: "id" and "it" would count as close.
constexpr std::size_t kShortestEditedName = 4;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameLetterCaseAside(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// One insertion, deletion, change or swap of neighbours apart, letter case aside.
bool oneEditApart(std::string_view a, std::string_view b) {
  // With the shorter text in `a`, an insertion and a deletion become the same case.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t start = 0;
  while (start < a.size() && lower(a[start]) == lower(b[start])) ++start;
  if (a.size() == b.size()) {
    // Leaving here also keeps substr(start + 1) below in range; past the end it would throw.
    if (start == a.size()) return false;  // equal
    // A change at `start`, or a swap of `start` and the next byte.
    if (sameLetterCaseAside(a.substr(start + 1), b.substr(start + 1))) return true;
    // For "dpet" and "dept" `start` is 1: "p" and "e" match crosswise, then "t" equals "t".
    return start + 1 < a.size() && lower(a[start]) == lower(b[start + 1]) &&
           lower(a[start + 1]) == lower(b[start]) &&
           sameLetterCaseAside(a.substr(start + 2), b.substr(start + 2));
  }
  // b has one byte more: it is at `start`.
  return sameLetterCaseAside(a.substr(start), b.substr(start + 1));
}

template <typename Names>
std::optional<std::string> nearestOf(std::string_view written, const Names& names) {
  std::optional<std::string> best;
  int bestDistance = 0;
  bool tied = false;
  for (std::string_view name : names) {
    std::optional<int> distance = nameDistance(written, name);
    if (!distance) continue;
    // Without this a repeated name would tie with itself and cancel the suggestion.
    if (best && *best == name) continue;  // the same name listed twice
    if (!best || *distance < bestDistance) {
      best = std::string(name);
      bestDistance = *distance;
      // A closer name ends an earlier tie: distances 2, 2, 1 give the third name.
      tied = false;
    } else if (*distance == bestDistance) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return best;
}

}  // namespace

std::optional<int> nameDistance(std::string_view written, std::string_view name) {
  if (written == name || name.empty()) return std::nullopt;
  if (trimmed(written) == name) return 0;
  if (sameLetterCaseAside(written, name)) return 1;
  if (name.size() >= kShortestEditedName && oneEditApart(written, name)) return 2;
  return std::nullopt;
}

std::optional<std::string> nearestName(std::string_view written,
                                       const std::vector<std::string>& names) {
  return nearestOf(written, names);
}

std::optional<std::string> nearestName(std::string_view written,
                                       const std::vector<std::string_view>& names) {
  return nearestOf(written, names);
}

std::string didYouMean(std::string_view written, const std::vector<std::string>& names) {
  std::optional<std::string> near = nearestName(written, names);
  return near ? "; did you mean " + quoted(*near) + "?" : std::string();
}

}  // namespace relalg
