// Random inputs over the whole query language, for checking relalg-sql against relalg.
//
// The generator keeps a model of relalg's catalog as the query is written (derived tables
// numbered in the order their calls close, rename changing a table in place, the latest table
// of a name found), so that most queries are ones relalg evaluates, over tables it reads. On top
// of plain queries it writes what makes a translation hard: names that differ in ASCII case
// only, names with quotes, spaces and SQL in them, names an engine keeps for itself, long
// names, two tables of one name, derived names that repeat an input table's, products of a
// table with itself, renames of input tables, conditions with literals, truth words as
// operands, columns named "true", rebuilt calls, commas outside calls, text after ")"; values
// with quotes, backslashes, bytes below ",", carriage returns, empty values and (for engines
// that keep any byte) bytes that are not UTF-8. Now and then an input SQL cannot hold, or a
// query relalg stops on, so that refusals and errors are met too.
//
// Every case comes from a seed through std::mt19937_64, so it is the same everywhere.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace relalg {

class RandomInput {
 public:
  // `anyBytes`: values may hold bytes that are not UTF-8.
  RandomInput(std::uint64_t seed, bool anyBytes) : engine_(seed), anyBytes_(anyBytes) {}

  // A whole input file: the query, then the tables.
  std::string next() {
    shapes_.clear();
    counter_ = 0;
    values_.clear();
    std::string tables;
    std::size_t count = 2 + below(3);
    for (std::size_t t = 0; t < count; ++t) tables.append("\n").append(table(t));
    std::string query = expression(1 + static_cast<int>(below(4))).text;
    return query + "\n" + tables;
  }

 private:
  struct Shape {
    std::string name;
    std::vector<std::string> columns;
    std::size_t rows;  // at most
  };
  struct Expression {
    std::string text;
    std::vector<std::string> columns;
    std::size_t rows;  // at most
    std::string name;  // the name relalg returns for it
  };
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool percent(std::size_t p) { return below(100) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }
  std::string space() { return percent(12) ? " " : ""; }

  // ---- Tables ----

  std::string tableName(std::size_t index) {
    static const std::vector<std::string> kOdd = {"x\"; DROP TABLE y; --",
                                                  "O'Brien",
                                                  "tabl_1",
                                                  "tabl_2",
                                                  "sqlite_t",
                                                  "my table",
                                                  "\xc3\xa9t",
                                                  "\xc3\x89t",
                                                  std::string(70, 'n') + "1",
                                                  std::string(70, 'n') + "2"};
    if (percent(25)) return pick(kOdd);
    if (index > 0 && percent(10)) return shapes_[below(shapes_.size())].name;  // a second one
    std::string name = "r" + std::to_string(index);
    if (percent(15)) name[0] = 'R';
    return name;
  }

  std::string columnName() {
    static const std::vector<std::string> kNames = {"a",
                                                    "b",
                                                    "c",
                                                    "A",
                                                    "B",
                                                    "true",
                                                    "false",
                                                    "xmin",
                                                    "rowid",
                                                    "c\"q",
                                                    "d'q",
                                                    "\xc3\xa9",
                                                    "\xc3\x89",
                                                    std::string(64, 'k'),
                                                    std::string(64, 'k') + "2",
                                                    "row",
                                                    "t1"};
    return pick(kNames);
  }

  std::string value() {
    static const std::vector<std::string> kSymbols = {
        "a",    "b",     "A",  "Z", "0", "1",        "9",
        " ",    "!",     "+",  "-", ".", "'",        "\"",
        "\\",   "~",     "\t", "(", ")", "\xc3\xa9", "\xe2\x82\xac",
        "true", "false", "\r"};
    if (percent(6)) return "";
    std::size_t length = percent(50) ? 1 : percent(70) ? 2 : 3;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      if (anyBytes_ && percent(4)) {
        text += percent(50) ? "\x80" : "\xff";
      } else {
        text += pick(kSymbols);
      }
    }
    return text;
  }

  std::string table(std::size_t index) {
    Shape shape;
    shape.name = tableName(index);
    std::size_t columns = 1 + below(4);
    std::string schema = shape.name + "(";
    for (std::size_t c = 0; c < columns; ++c) {
      shape.columns.push_back(columnName());
      schema += (c > 0 ? "," : "") + shape.columns.back() + (percent(80) ? " text" : "");
    }
    schema += ")\n";
    std::vector<std::string> rows;
    std::size_t count = below(7);
    for (std::size_t r = 0; r < count; ++r) {
      if (r > 0 && percent(15)) {
        rows.push_back(pick(rows));  // a repeat, which collapses
        continue;
      }
      std::size_t width = percent(1) ? columns + 1 : columns;  // now and then one SQL refuses
      std::string row;
      for (std::size_t c = 0; c < width; ++c) {
        std::string v = value();
        if (!v.empty() && v != "\r") values_.push_back(v);
        row += (c > 0 ? "," : "") + v;
      }
      if (row.empty()) row = "e";  // an empty line would end the table
      rows.push_back(row);
    }
    shape.rows = rows.size();
    shapes_.push_back(shape);
    std::string text = schema;
    for (const std::string& row : rows) text += row + (percent(5) ? "\r\n" : "\n");
    return text;
  }

  // ---- Queries ----

  const Shape* latest(const std::string& name) const {
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  // A call that makes a derived table: the model gets it, numbered as relalg numbers it.
  Expression derived(std::string text, std::vector<std::string> columns, std::size_t rows) {
    std::string name = "tabl_" + std::to_string(++counter_);
    shapes_.push_back({name, columns, rows});
    return {std::move(text), std::move(columns), rows, std::move(name)};
  }

  Expression leaf() {
    // Any table's name; relalg finds the latest table of that name.
    const Shape* found = latest(shapes_[below(shapes_.size())].name);
    return {found->name, found->columns, found->rows, found->name};
  }

  Expression expression(int depth) {
    if (depth <= 0 || percent(15)) return leaf();
    switch (below(11)) {
      case 2:
        return project(expression(depth - 1));
      case 3:
        return product(depth);
      case 4:
        return setOperation("union", depth);
      case 5:
        return setOperation("minus", depth);
      case 6:
        return rename(expression(depth - 1));
      case 7:
        return setOperation("intersect", depth);
      case 8:
        return join(depth);
      default:
        return select(expression(depth - 1));
    }
  }

  Expression select(const Expression& source) {
    std::string condition = this->condition(source.columns, static_cast<int>(below(4)));
    return derived("select(" + space() + source.text + "," + space() + condition + ")",
                   source.columns, source.rows);
  }

  // Keeps the listed columns in the source's order, a repeated entry repeating them.
  Expression project(const Expression& source, std::vector<std::string> list = {}) {
    if (list.empty()) {
      std::size_t count = 1 + below(source.columns.size() + 1);
      for (std::size_t i = 0; i < count; ++i) list.push_back(pick(source.columns));
      if (percent(10)) list.push_back("zz");  // names no column: ignored
    }
    std::vector<std::string> columns;
    for (const std::string& column : source.columns)
      for (const std::string& entry : list)
        if (entry == column) columns.push_back(column);
    std::string text = "project(";
    text += space();
    text += source.text;
    for (const std::string& entry : list) {
      text += ",";
      text += space();
      text += entry;
    }
    return derived(text + ")", columns, source.rows);
  }

  Expression product(int depth) {
    Expression first = expression(depth - 1);
    Expression second = expression(depth - 1);
    if (first.rows * second.rows > 400 || first.columns.size() + second.columns.size() > 8)
      return derived("select(" + first.text + ",false)", first.columns, 0);
    std::vector<std::string> columns = first.columns;
    columns.insert(columns.end(), second.columns.begin(), second.columns.end());
    return derived("product(" + space() + first.text + "," + space() + second.text + ")", columns,
                   first.rows * second.rows);
  }

  // The natural join. Values rarely repeat across tables, so the second side is often the
  // first one again, or some of its columns, found by the name its call gave.
  Expression join(int depth) {
    Expression first = expression(depth - 1);
    Expression second;
    std::size_t kind = below(4);
    if (kind == 0) {
      second = {first.name, first.columns, first.rows, first.name};
    } else if (kind == 1) {
      second = project({first.name, first.columns, first.rows, first.name});
    } else {
      second = expression(depth - 1);
    }
    std::vector<std::string> columns = first.columns;
    for (const std::string& column : second.columns)
      if (std::find(first.columns.begin(), first.columns.end(), column) == first.columns.end())
        columns.push_back(column);
    if (first.rows * second.rows > 400 || columns.size() > 8)
      return derived("select(" + first.text + ",false)", first.columns, 0);
    return derived("join(" + space() + first.text + "," + space() + second.text + ")", columns,
                   first.rows * second.rows);
  }

  Expression setOperation(const std::string& keyword, int depth) {
    Expression first = expression(depth - 1);
    Expression second = expression(depth - 1);
    if (second.columns.size() != first.columns.size() && !percent(5)) {
      // Mostly as wide as the first side: the second side's first columns, or another table
      // of that width.
      if (second.columns.size() > first.columns.size()) {
        second = project(second,
                         std::vector<std::string>(second.columns.begin(),
                                                  second.columns.begin() + first.columns.size()));
      } else {
        second = sameWidth(first);
      }
    }
    std::size_t rows = first.rows + (keyword == "union" ? second.rows : 0);  // at most
    return derived(keyword + "(" + space() + first.text + "," + space() + second.text + ")",
                   first.columns, rows);
  }

  // A table as wide as `like`: one whose name finds it, else a copy of `like` by a select.
  Expression sameWidth(const Expression& like) {
    std::vector<const Shape*> candidates;
    for (const Shape& shape : shapes_)
      if (latest(shape.name) == &shape && shape.columns.size() == like.columns.size())
        candidates.push_back(&shape);
    if (!candidates.empty()) {
      const Shape* shape = pick(candidates);
      return {shape->name, shape->columns, shape->rows, shape->name};
    }
    return derived("select(" + like.name + ",true)", like.columns, like.rows);
  }

  Expression rename(const Expression& source) {
    static const std::vector<std::string> kNewNames = {"n1", "n2",   "N1", "tabl_3",
                                                       "r0", "x\"y", "z'z"};
    static const std::vector<std::string> kNewColumns = {"x", "y", "X", "a", "true", "x y", "q\"q"};
    std::string newName = pick(kNewNames);
    std::size_t count = 1 + below(source.columns.size());
    std::vector<std::string> columns = source.columns;
    std::string text = "rename(" + space() + source.text + "," + space() + newName + "(";
    for (std::size_t i = 0; i < count; ++i) {
      columns[i] = pick(kNewColumns);
      text += (i > 0 ? "," + space() : "") + columns[i];
    }
    // In place: the table the source's name finds takes the new name and columns.
    for (Shape& shape : shapes_) {
      if (&shape == latest(source.name)) {
        shape.name = newName;
        shape.columns = columns;
        break;
      }
    }
    return {text + "))", columns, source.rows, newName};
  }

  // ---- Conditions ----

  std::string operand(const std::vector<std::string>& columns) {
    if (percent(55)) return pick(columns);
    if (percent(10)) return percent(50) ? "true" : "false";
    if (percent(5)) return pick(columns) + " ";  // a space before "," stays: a literal
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string text = !values_.empty() && percent(60) ? pick(values_) : value();
      text.erase(0, text.find_first_not_of(' '));
      if (text.empty() || text.find_first_of("(),") != std::string::npos) continue;
      return text;
    }
    return "lit";
  }

  std::string condition(const std::vector<std::string>& columns, int depth) {
    static const std::vector<std::string> kComparisons = {"EQ", "NEQ", "LT", "LTE", "GT", "GTE"};
    if (depth <= 0 || percent(25)) {
      std::size_t form = below(100);
      if (form < 6) return percent(50) ? "true" : "false";
      std::string keyword = pick(kComparisons);
      if (form < 9) keyword = "eq";  // not a keyword: plain text
      std::string left = operand(columns), right = operand(columns);
      if (form < 13) left = condition(columns, 0);  // a truth word as a text operand
      std::string text = keyword + "(" + space() + left + "," + space() + right;
      if (form < 16) text += ",extra";
      if (form == 16) return keyword + "(" + left + ")";  // one argument: relalg stops on rows
      return text + ")";
    }
    switch (below(12)) {
      case 0:
      case 1:
      case 2:
        return "AND(" + space() + condition(columns, depth - 1) + "," + space() +
               condition(columns, depth - 1) + (percent(10) ? ",false" : "") + ")";
      case 3:
      case 4:
      case 5:
        return "OR(" + space() + condition(columns, depth - 1) + "," + space() +
               condition(columns, depth - 1) + ")";
      case 6:
      case 7:
        return "NOT(" + space() + condition(columns, depth - 1) + ")";
      case 8:
        return "(" + condition(columns, depth - 1) + ")";  // rebuilt as "(true)": never true
      case 9:
        return condition(columns, depth - 1) + "," + condition(columns, depth - 1);
      case 10:
        return condition(columns, depth - 1) + (percent(50) ? "x" : "");
      default:
        return "f(" + condition(columns, depth - 1) + ",y)";
    }
  }

  std::mt19937_64 engine_;
  bool anyBytes_;
  std::vector<Shape> shapes_;  // the model of relalg's catalog, in creation order
  std::int64_t counter_ = 0;
  std::vector<std::string> values_;
};

}  // namespace relalg
