#include "diagnostics/row_sample_checks.h"

#include <algorithm>
#include <cstring>

#include "base/quoted_excerpt.h"
#include "condition/condition_primitives.h"
#include "condition/literal_mismatch.h"
#include "row/row_values.h"

namespace relalg {

namespace {

// Calls visit(row) for the lines of `text`, each ending in "\n", until it returns true or
// `limit` lines were visited.
template <typename Visit>
void visitLines(const char* begin, const char* end, std::size_t& limit, Visit&& visit) {
  while (begin < end && limit > 0) {
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    if (feed == nullptr) return;
    --limit;
    if (visit(std::string_view(begin, feed - begin))) {
      limit = 0;
      return;
    }
    begin = feed + 1;
  }
}

}  // namespace

std::vector<SampledWarning> RowSampleChecks::checkLiterals(
    const Table& source, const std::vector<LiteralComparison>& comparisons) const {
  std::vector<SampledWarning> warnings;
  // The first comparisons of a condition: a condition of many would cost a look at the sample
  // for each.
  std::size_t count = std::min(comparisons.size(), kLiteralComparisons);
  std::size_t needed = 0;
  std::vector<LiteralMatcher> matchers;
  for (std::size_t i = 0; i < count; ++i) {
    needed = std::max(needed, static_cast<std::size_t>(comparisons[i].column) + 1);
    matchers.emplace_back(comparisons[i].literal);
  }
  struct Look {
    bool matched = false;
    std::string value;  // a value the literal meant, the first one found
    std::string meaning;
  };
  std::vector<Look> looks(count);
  std::vector<std::string_view> values(needed);
  // The sample first; only what it suggests is made sure of over every row.
  visitSample(source, [&](std::string_view text) {
    std::size_t found = cutRowValues(text, needed, values.data());
    bool open = false;
    for (std::size_t i = 0; i < count; ++i) {
      Look& look = looks[i];
      std::size_t column = static_cast<std::size_t>(comparisons[i].column);
      if (look.matched || column >= found) continue;
      if (values[column] == comparisons[i].literal) {
        look.matched = true;
        continue;
      }
      open = true;
      if (!look.meaning.empty()) continue;
      if (std::optional<std::string> why = matchers[i].meant(values[column])) {
        look.value = values[column];
        look.meaning = *why;
      }
    }
    return !open;
  });
  auto suspect = [](const Look& look) { return !look.matched && !look.meaning.empty(); };
  if (std::none_of(looks.begin(), looks.end(), suspect)) return warnings;
  std::size_t place = inputPlace(source);
  const Table& rows = place < inputTables_ ? inputRows_.tableAt(place) : source;
  rows.rows.forEachRowWithValues(
      needed, [&](std::string_view, const std::string_view* rowValues, std::size_t found) {
        for (std::size_t i = 0; i < count; ++i) {
          std::size_t column = static_cast<std::size_t>(comparisons[i].column);
          if (suspect(looks[i]) && column < found && rowValues[column] == comparisons[i].literal)
            looks[i].matched = true;
        }
      });
  for (std::size_t i = 0; i < count; ++i) {
    if (!suspect(looks[i])) continue;
    const LiteralComparison& comparison = comparisons[i];
    warnings.push_back(
        {"select: " + comparison.call + " holds for no row of " + quotedExcerpt(source.name) +
             ", but " + quotedExcerpt(source.columns[static_cast<std::size_t>(comparison.column)]) +
             " holds " + quotedExcerpt(looks[i].value) + ", " + looks[i].meaning,
         comparison.at});
  }
  return warnings;
}

// Input tables come first in the catalog, in input order.
std::size_t RowSampleChecks::inputPlace(const Table& table) const {
  std::size_t place = 0;
  while (place < inputTables_ && &catalog_.tableAt(place) != &table) ++place;
  return place;
}

void RowSampleChecks::visitSample(const Table& table,
                                  const std::function<bool(std::string_view)>& visit) const {
  std::size_t limit = kOrderingSampleRows;
  // An input table: the copy of its first lines.
  std::size_t place = inputPlace(table);
  if (notes_ != nullptr && place < inputTables_) {
    for (const InputNotes::RowSample& sample : notes_->samples) {
      if (sample.table != place) continue;
      visitLines(sample.lines.data(), sample.lines.data() + sample.lines.size(), limit, visit);
      return;
    }
  }
  // A table in row order: the first rows of its list or of its lines, read in place (the call
  // about to run reads them too). Rows kept by bits or merged are not tried.
  if (!table.rows.isOrdered()) return;
  SetCursor row = table.rows.cursor();
  if (row.keepsByBits()) return;
  for (; row.more() && limit > 0; row.next(), --limit)
    if (visit(rowText(row.entry().row))) return;
}

std::optional<SampledWarning> RowSampleChecks::checkOrderings(
    const Table& source, const std::vector<OrderingComparison>& orderings) const {
  // Values a comparison reads: the row's value of a column, or the literal.
  std::size_t needed = 0;
  for (const OrderingComparison& ordering : orderings)
    needed = std::max<std::size_t>(
        needed, static_cast<std::size_t>(std::max(ordering.leftColumn, ordering.rightColumn) + 1));
  std::vector<std::string_view> values(needed);
  const OrderingComparison* found = nullptr;
  std::string row, leftValue, rightValue;
  visitSample(source, [&](std::string_view text) {
    std::size_t count = cutRowValues(text, needed, values.data());
    for (const OrderingComparison& ordering : orderings) {
      auto value = [&](int column, const std::string& literal) -> std::optional<std::string_view> {
        if (column < 0) return std::string_view(literal);
        if (static_cast<std::size_t>(column) >= count) return std::nullopt;
        return values[column];
      };
      std::optional<std::string_view> left = value(ordering.leftColumn, ordering.leftText);
      std::optional<std::string_view> right = value(ordering.rightColumn, ordering.rightText);
      if (!left || !right || !isDigitString(*left) || !isDigitString(*right) ||
          left->size() == right->size())
        continue;
      found = &ordering;
      row = text;
      leftValue = *left;
      rightValue = *right;
      return true;
    }
    return false;
  });
  if (found == nullptr) return std::nullopt;
  bool leftFirst = leftValue.size() > rightValue.size();
  const std::string& longer = leftFirst ? leftValue : rightValue;
  const std::string& shorter = leftFirst ? rightValue : leftValue;
  return SampledWarning{
      "select: " + found->call + " compares numbers as texts, and texts compare byte by byte, " +
          "so \"10\" < \"9\": in the row " + quotedExcerpt(row) + " it compares " +
          quotedExcerpt(leftValue) + " with " + quotedExcerpt(rightValue) + ", and " +
          quotedExcerpt(longer) + (compareText(longer, shorter) < 0 ? " < " : " > ") +
          quotedExcerpt(shorter) +
          "; give numbers the same number of digits to compare them as numbers",
      found->at};
}

}  // namespace relalg
