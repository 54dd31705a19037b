// Counting and walking the k-element subsets of {0, ..., n-1}, in lexicographic order, for the
// searches that try every small database or every small part of one.
#pragma once

#include <cstddef>
#include <vector>

namespace relalg {

// C(n, k), or `cap` when it is larger than `cap`.
inline std::size_t subsetCount(std::size_t n, std::size_t k, std::size_t cap) {
  if (k > n) return 0;
  double count = 1;
  for (std::size_t i = 0; i < k; ++i) {
    count = count * static_cast<double>(n - i) / static_cast<double>(i + 1);
    if (count > static_cast<double>(cap)) return cap;
  }
  return static_cast<std::size_t>(count + 0.5);
}

// Calls visit(indexes) for each subset of k elements until it returns true; returns whether one
// did.
template <typename Visit>
bool forEachSubset(std::size_t n, std::size_t k, Visit&& visit) {
  if (k > n) return false;
  std::vector<std::size_t> indexes(k);
  for (std::size_t i = 0; i < k; ++i) indexes[i] = i;
  for (;;) {
    if (visit(indexes)) return true;
    std::size_t i = k;
    while (i > 0 && indexes[i - 1] == n - k + i - 1) --i;
    if (i == 0) return false;
    ++indexes[i - 1];
    for (std::size_t j = i; j < k; ++j) indexes[j] = indexes[j - 1] + 1;
  }
}

}  // namespace relalg
