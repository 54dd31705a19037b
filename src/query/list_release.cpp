#include "query/list_release.h"

namespace relalg {

namespace {

// Searching longer pending texts after every call could make deep queries quadratic; such a
// text keeps the lists.
constexpr std::size_t kLongestPendingSearch = 4096;

// Where `name` last stands as a whole token of `text` (between "(", "," or ")" and the text's
// ends, after leading spaces), or npos. Only such a token can name a table.
std::size_t lastTokenAt(std::string_view text, std::string_view name) {
  auto separator = [](char c) { return c == '(' || c == ',' || c == ')'; };
  for (std::size_t at = text.rfind(name); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : text.rfind(name, at - 1)) {
    std::size_t end = at + name.size();
    if (end < text.size() && !separator(text[end])) continue;
    std::size_t before = at;
    while (before > 0 && text[before - 1] == ' ') --before;
    if (before == 0 || separator(text[before - 1])) return at;
  }
  return std::string_view::npos;
}

}  // namespace

ListReleaser::ListReleaser(TableCatalog& catalog, std::string_view query,
                           std::size_t minimumBytes) {
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    Table& table = catalog.tableAt(i);
    if (table.name.empty() || table.rows.lineBytes() < minimumBytes) continue;
    watched_.push_back({&table, lastTokenAt(query, table.name)});
  }
}

void ListReleaser::afterOperator(std::size_t position, std::string_view pending) {
  for (const Watched& watched : watched_) {
    if (!watched.table->rows.canReleaseList()) continue;
    if (watched.lastMention != std::string_view::npos && watched.lastMention > position) continue;
    if (pending.size() > kLongestPendingSearch ||
        lastTokenAt(pending, watched.table->name) != std::string_view::npos)
      continue;
    watched.table->rows.releaseList();
  }
}

}  // namespace relalg
