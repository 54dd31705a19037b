/*
 * Gathers facts from each parsed query, then turns them and the given rows into lists of candidate
 * cell values. readQueryFacts runs once per query, and the constructor merges both results, so
 * both must come from the same schema the constructor gets: tablesUsed is indexed by table
 * position. The constructor works in a fixed order, constants, then neighbours, then fresh values,
 * because each later group leaves out what earlier ones hold. The per-column lists are built once;
 * changesFor assembles its list on each call and still reads the schema and given database by
 * reference, so both must outlive the object.
 */
#include "check/value_domain.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "condition/condition_keywords.h"
#include "condition/condition_syntax.h"
#include "operators/argument_reading.h"

namespace relalg {

namespace {

// Stands for an inner call's result in an argument text: no table or column bears it.
const std::string kResultStandIn = "\x01";

void addOnce(std::vector<std::string>& values, const std::string& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

bool isDigits(const std::string& value) {
  return !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal number `value` plus `step`, with as many digits: same-length digit strings are in
// byte order as in number order. Empty when the digits would change.
std::string numberStep(const std::string& value, int step) {
  std::string result = value;
  // Carries or borrows from the last digit leftwards: "199" up becomes "200" and "100" down
  // becomes "099", keeping the leading zero. "999" up runs off the front and ends in the empty
  // result. Only steps of 1 and -1 work, since a digit is checked just against 9 or 0.
  for (std::size_t i = result.size(); i-- > 0;) {
    char& digit = result[i];
    if (step > 0 ? digit < '9' : digit > '0') {
      digit = static_cast<char>(digit + step);
      return result;
    }
    digit = step > 0 ? '0' : '9';
  }
  return {};
}

bool plainByte(int byte) {
  return byte > ' ' && byte < 0x7f && byte != ',';
}

}  // namespace

QueryFacts readQueryFacts(const Schema& schema, const ParsedQuery& query) {
  QueryFacts facts;
  facts.tablesUsed.assign(schema.size(), false);
  std::set<std::string, std::less<>> columns;
  for (const TableShape& table : schema)
    for (const auto& column : table.columns) columns.insert(column.name);

  struct Read {
    std::string text;
    ArgumentReading reading;
  };
  // Two passes: a condition can name a column that a rename in another call introduces, so every
  // new name is collected before any operand is judged to be a constant.
  std::vector<Read> reads;
  for (const QueryCall& call : query.tree.calls) {
    Read read;
    read.text =
        textOf(call.arguments, [](std::size_t) -> std::string_view { return kResultStandIn; });
    read.reading = readArguments(call.info->form, read.text);
    for (const TextRange& source : read.reading.sources) {
      std::string_view name = source.in(read.text);
      for (std::size_t t = 0; t < schema.size(); ++t)
        if (schema[t].name == name) facts.tablesUsed[t] = true;
    }
    if (read.reading.newName)
      for (const TextRange& column : read.reading.columns)
        columns.insert(std::string(column.in(read.text)));
    reads.push_back(std::move(read));
  }

  for (const Read& read : reads) {
    if (!read.reading.condition) continue;
    const std::string condition(read.reading.condition->in(read.text));
    const ConditionSyntax syntax(condition);
    for (std::size_t i = 0; i < syntax.nodes().size(); ++i) {
      const SyntaxNode& node = syntax.node(i);
      if (node.kind != SyntaxKind::kKeywordCall || !node.closed || !isComparison(node.keyword))
        continue;
      std::vector<SyntaxStretch> pieces = syntax.pieces(i);
      if (pieces.size() != 2) continue;
      std::string operands[2];
      bool plain[2];
      // Both operands are read before either is classified, because each side's tie depends on the
      // other. With a column city, EQ(city,Rome) yields the constant Rome tied to city, while
      // EQ(1,2) yields two untied constants if neither names a column. An operand holding an inner
      // keyword call yields nothing.
      for (int side = 0; side < 2; ++side) {
        plain[side] = !syntax.holdsKeywordCall(pieces[side]);
        if (plain[side]) operands[side] = std::string(syntax.bytes(pieces[side]));
      }
      for (int side = 0; side < 2; ++side) {
        if (!plain[side] || columns.count(operands[side]) > 0) continue;
        const std::string& other = operands[1 - side];
        std::string tied = plain[1 - side] && columns.count(other) > 0 ? other : std::string();
        facts.constants.push_back({operands[side], tied});
      }
    }
  }
  return facts;
}

std::vector<std::string> byteOrderNeighbours(const std::string& value) {
  std::vector<std::string> neighbours;
  if (value.empty()) return neighbours;
  // Digit strings step as numbers first, so "10" gives "09" and "11". When that fails the last
  // byte moves instead: "99" upwards gives "9:", which sorts just after it. If that byte would
  // leave the plain range, the value is shortened or extended: "~" upwards gives "~0". A one-byte
  // value with no plain byte below it gets no lower neighbour.
  for (int step : {-1, 1}) {
    std::string neighbour;
    if (isDigits(value)) neighbour = numberStep(value, step);
    if (neighbour.empty()) {
      int last = static_cast<unsigned char>(value.back()) + step;
      if (plainByte(last)) {
        neighbour = value;
        neighbour.back() = static_cast<char>(last);
      } else if (step < 0) {
        neighbour = value.substr(0, value.size() - 1);  // a proper prefix sorts first
      } else {
        neighbour = value + "0";
      }
    }
    if (!neighbour.empty() && neighbour != value) neighbours.push_back(neighbour);
  }
  return neighbours;
}

ValueDomain::ValueDomain(const Schema& schema, const Database& given, const QueryFacts& first,
                         const QueryFacts& second, std::size_t givenPerColumn, std::size_t fresh)
    : schema_(schema), given_(given), givenPerColumn_(givenPerColumn) {
  std::vector<Constant> constants = first.constants;
  constants.insert(constants.end(), second.constants.begin(), second.constants.end());
  for (const Constant& constant : constants) addOnce(constants_, constant.value);
  // Needs the full constant list first: with constants 5 and 6, only 4 and 7 become neighbours.
  for (const std::string& constant : constants_)
    for (const std::string& neighbour : byteOrderNeighbours(constant))
      if (std::find(constants_.begin(), constants_.end(), neighbour) == constants_.end())
        addOnce(neighbours_, neighbour);

  std::set<std::string> taken(constants_.begin(), constants_.end());
  taken.insert(neighbours_.begin(), neighbours_.end());
  for (const auto& rows : given.tables)
    for (const std::string& row : rows)
      for (const std::string& value : rowValues(row)) taken.insert(value);
  // Skips taken names, so a given "v1" makes the fresh values start at "v2". The loop ends because
  // the taken set is finite.
  for (std::size_t n = 1; fresh_.size() < fresh; ++n) {
    std::string value(1, 'v');
    value += std::to_string(n);
    if (taken.count(value) == 0) fresh_.push_back(value);
  }

  used_.resize(schema.size());
  columns_.resize(schema.size());
  givenColumns_.resize(schema.size());
  for (std::size_t t = 0; t < schema.size(); ++t) {
    used_[t] = first.tablesUsed[t] || second.tablesUsed[t];
    const std::size_t width = schema[t].columns.size();
    for (std::size_t c = 0; c < width; ++c) {
      std::vector<std::string> values;
      for (const Constant& constant : constants) {
        // Ties match by column name alone, so same-named columns in different tables share the
        // constant; an untied constant goes to every column.
        if (!constant.column.empty() && constant.column != schema[t].columns[c].name) continue;
        addOnce(values, constant.value);
        for (const std::string& neighbour : byteOrderNeighbours(constant.value))
          addOnce(values, neighbour);
      }
      std::vector<std::string> givenValues;
      for (const std::string& row : given.tables[t]) {
        // The cap counts distinct values, not rows, so repeated values do not use it up.
        if (givenValues.size() >= givenPerColumn) break;
        std::vector<std::string> cells = rowValues(row);
        if (c < cells.size()) addOnce(givenValues, cells[c]);
      }
      // Copied before the fresh values are added, so that given values come ahead of them in this
      // list.
      std::vector<std::string> withGiven = values;
      for (const std::string& value : givenValues) addOnce(withGiven, value);
      for (const std::string& value : fresh_) {
        addOnce(values, value);
        addOnce(withGiven, value);
      }
      auto lost = [&](const std::string& v) { return !valueSurvivesInput(v, width); };
      std::erase_if(values, lost);
      std::erase_if(withGiven, lost);
      columns_[t].push_back(std::move(values));
      givenColumns_[t].push_back(std::move(withGiven));
    }
  }
}

std::vector<std::string> ValueDomain::changesFor(std::size_t table, std::size_t column,
                                                 std::size_t limit) const {
  std::vector<std::string> values = constants_;
  values.insert(values.end(), neighbours_.begin(), neighbours_.end());
  const std::string& type = schema_[table].columns[column].type;
  std::vector<std::string> alike;
  for (std::size_t t = 0; t < schema_.size(); ++t)
    for (std::size_t c = 0; c < schema_[t].columns.size(); ++c) {
      if (schema_[t].columns[c].type != type) continue;
      for (const std::string& row : given_.tables[t]) {
        // Leaves only the row loop; later columns are still visited but add nothing once the limit
        // is reached. Collecting into a separate list keeps constants and neighbours from counting
        // towards the limit.
        if (alike.size() >= limit) break;
        std::vector<std::string> cells = rowValues(row);
        if (c < cells.size()) addOnce(alike, cells[c]);
      }
    }
  for (const std::string& value : alike) addOnce(values, value);
  for (const std::string& value : fresh_) addOnce(values, value);
  const std::size_t width = schema_[table].columns.size();
  std::erase_if(values, [&](const std::string& v) { return !valueSurvivesInput(v, width); });
  return values;
}

}  // namespace relalg
