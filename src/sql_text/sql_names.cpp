#include "sql_text/sql_names.h"

#include <algorithm>
#include <array>

#include "sql_text/stored_text.h"

namespace relalg {

namespace {

// Column names an engine keeps for itself (PostgreSQL's system columns, SQLite's row number),
// and the two that SQLite reads as truth values, not as a step's columns.
const std::array<std::string_view, 11> kKeptColumnNames = {
    "ctid", "xmin", "xmax", "cmin", "cmax", "tableoid", "oid", "rowid", "_rowid_", "true", "false"};

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The name with every byte that is not printable UTF-8 replaced by "_".
std::string printable(std::string_view name) {
  std::string shown;
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t bad = firstNonUtf8Byte(name.substr(at));
    std::string_view good = name.substr(at, bad);
    for (char c : good) {
      unsigned char byte = static_cast<unsigned char>(c);
      shown += byte < 0x20 || byte == 0x7f ? '_' : c;
    }
    if (bad == std::string_view::npos) break;
    shown += '_';
    at += bad + 1;
  }
  return shown;
}

// The longest start of `name` of at most `limit` bytes that ends between two UTF-8 sequences.
std::string_view cutAt(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

bool SqlNameSpace::isFree(const std::string& name) const {
  std::string lower = lowerAscii(name);
  if (taken_.count(lower) != 0) return false;
  if (kind_ == Kind::kColumns)
    return std::find(kKeptColumnNames.begin(), kKeptColumnNames.end(), lower) ==
           kKeptColumnNames.end();
  return true;
}

std::string SqlNameSpace::take(std::string_view wanted) {
  std::string base = printable(wanted);
  if (base.empty()) base = kind_ == Kind::kColumns ? "column" : "table";
  // SQLite keeps every table name that begins with "sqlite_" for itself.
  if (kind_ == Kind::kTables && lowerAscii(base).rfind("sqlite_", 0) == 0) {
    std::string prefixed = "_";
    base = std::move(prefixed.append(base));
  }
  std::string name(cutAt(base, kLongestName));
  for (std::size_t number = 2; !isFree(name); ++number) {
    std::string suffix = "_";
    suffix += std::to_string(number);
    name = std::string(cutAt(base, kLongestName - suffix.size())) + suffix;
  }
  taken_.insert(lowerAscii(name));
  return name;
}

std::vector<std::string> columnIdentifiers(const std::vector<std::string>& columns) {
  SqlNameSpace space(SqlNameSpace::Kind::kColumns);
  std::vector<std::string> identifiers;
  identifiers.reserve(columns.size());
  for (const std::string& column : columns) identifiers.push_back(space.take(column));
  return identifiers;
}

}  // namespace relalg
