// The generator keeps a guess of the catalog (each table's name, columns and an upper bound of
// its rows) while it writes the query, so that most calls name tables and columns that exist
// when they run: it writes inner calls first, in the order in which they will close, and counts
// the derived tables as the engine will number them. The guess may be wrong where the input is
// meant to be odd (a schema line that makes another table than planned, a rename of a table
// that a later one shadows); the model, not the generator, decides what a run gives.
#include "model/input_generator.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace relalg {

namespace {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
  bool chance(std::size_t percent) { return below(100) < percent; }
  bool perMille(std::size_t perMille) { return below(1000) < perMille; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// Values: bytes below "," (space, "!", quote, "#", "+"), from 0x80 up, the empty value, values
// that are prefixes of others, truth words, and first bytes spread enough for a table to be
// sorted by first byte.
const std::vector<std::string> kValues = {
    "",  "a",    "ab",    "abc", "b",  "B",  "z",    "~",    " ",        " a",       "a ",
    "!", "\"",   "#",     "+",   "+1", "-",  ".",    "0",    "1",        "10",       "2",
    "9", "true", "false", "x y", "$",  "%x", "\x80", "\xff", "\xc3\xa9", "\xff\xfe", "a!",
    "A", "ab ",  "_",     "{",   "|",  "*",  "\x7f", "&",    "'",        "/",        "@"};
// Values that share their first 8 or 16 bytes or more, and values with NUL bytes, which a
// comparison of fixed-size keys padded with zeros would take for equal.
const std::vector<std::string> kLongValues = {"aaaaaaa",
                                              "aaaaaaaa",
                                              "aaaaaaaa ",
                                              "aaaaaaaab",
                                              "aaaaaaaaaaaaaaa!",
                                              "aaaaaaaaaaaaaaaa",
                                              "aaaaaaaaaaaaaaaab",
                                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xff",
                                              "\xff\xff\xff\xff\xff\xff\xff\xff\xff",
                                              std::string("a\0", 2),
                                              std::string("a\0\0b", 4),
                                              std::string(1, '\0'),
                                              std::string("aaaaaaaa\0", 9),
                                              "a"};
// Now and then a value with a tab, a carriage return inside, a NUL byte or parentheses.
// A carriage return at a row's end belongs to the line end only right before a line feed.
const std::vector<std::string> kRareValues = {"a\tb", "a\rb", std::string("x\0y", 3), "f(x)", "(",
                                              ")",    "b\r"};
const std::vector<std::string> kColumnNames = {"a",   "b",  "c",      "d",      "x",  "y",
                                               "id",  "v",  "true",   "false",  "EQ", "AND",
                                               "NOT", "OR", "select", "tabl_1", "R"};
const std::vector<std::string> kTypes = {"int", "text", "", "char(5)", "long int", "real", "t"};
const std::vector<std::string> kTableNames = {
    "R",      "S",      "T",  "A",    "B",  "emp",     "tabl_1",  "tabl_2",  "tabl_3",  "tabl_4",
    "tabl_5", "select", "EQ", "true", "R ", "tabl_1x", "tabl_2 ", "tabl_1 ", "tabl_3 ", "tabl_2x"};
const std::vector<std::string> kFreshNames = {"U", "V", "W", "N1", "out"};
const std::vector<std::string> kComparisons = {"EQ", "NEQ", "LT", "LTE", "GT", "GTE"};

constexpr std::size_t kMaxProductRows = 3000;
constexpr std::size_t kMaxJoinPairs = 40000;
constexpr std::size_t kMaxRows = 6000;
constexpr std::size_t kMaxColumns = 256;

std::string join(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

// A literal may stand in a condition: non-empty, not only spaces, none of "(", "," and ")".
bool usableAsLiteral(const std::string& value) {
  if (value.find_first_not_of(' ') == std::string::npos) return false;
  return value.find_first_of("(,)") == std::string::npos;
}

// What the generator believes about a table.
struct TableGuess {
  std::string name;
  std::vector<std::string> columns;
  std::size_t rows = 0;  // an upper bound
};

// A piece of query and what it is believed to give.
struct Expr {
  std::string text;
  std::string name;  // the table it gives
  std::vector<std::string> columns;
  std::size_t rows = 0;
};

struct InputTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> types;
  std::vector<std::string> rows;  // row lines in file order
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  GeneratedInput run() {
    std::size_t tableCount = random_.chance(2) ? 0 : random_.between(1, 5);
    for (std::size_t i = 0; i < tableCount; ++i) tables_.push_back(makeTable());
    for (const InputTable& table : tables_) {
      guesses_.push_back({table.name, table.columns, table.rows.size()});
    }
    unknownNames_ = random_.chance(3);
    GeneratedInput input;
    input.query = makeQuery();
    input.file = makeFile(input.query);
    return input;
  }

 private:
  // ---- Input tables ----

  std::string value(const std::vector<std::string>& pool) {
    if (random_.perMille(4)) return random_.pick(kRareValues);
    return random_.pick(pool);
  }

  InputTable makeTable() {
    InputTable table;
    if (!tables_.empty() && random_.chance(20)) {
      table.name = random_.pick(tables_).name;  // a table defined twice
    } else if (random_.perMille(8)) {
      table.name = "";  // "(a int)" makes a table with the empty name
    } else {
      table.name = random_.pick(kTableNames);
    }
    std::size_t width = random_.chance(3)   ? 0
                        : random_.chance(5) ? random_.between(5, 6)
                                            : random_.between(1, 4);
    for (std::size_t i = 0; i < width; ++i) {
      std::string column = random_.pick(kColumnNames);
      if (!random_.chance(10)) {  // mostly distinct names
        for (int tries = 0; tries < 10; ++tries) {
          bool taken = false;
          for (const std::string& other : table.columns) taken = taken || other == column;
          if (!taken) break;
          column = random_.pick(kColumnNames);
        }
      }
      table.columns.push_back(column);
      table.types.push_back(random_.pick(kTypes));
    }
    // Each column draws from a few values (many equal values and duplicate rows) or from all.
    std::vector<std::vector<std::string>> pools;
    for (std::size_t i = 0; i < std::max<std::size_t>(width, 1); ++i) {
      if (random_.chance(12)) {
        pools.push_back(kLongValues);
      } else if (random_.chance(55)) {
        std::vector<std::string> pool;
        std::size_t size = random_.between(1, 5);
        for (std::size_t j = 0; j < size; ++j) pool.push_back(random_.pick(kValues));
        pools.push_back(pool);
      } else {
        pools.push_back(kValues);
      }
    }
    std::size_t kind = random_.below(100);
    std::size_t count = kind < 5    ? 0
                        : kind < 60 ? random_.between(1, 12)
                        : kind < 93 ? random_.between(13, 40)
                                    : random_.between(100, 400);
    // Rows shared with an earlier table of the same width, for union and minus to meet.
    const InputTable* earlier = nullptr;
    for (const InputTable& other : tables_) {
      if (other.columns.size() == width && !other.rows.empty() && random_.chance(50)) {
        earlier = &other;
      }
    }
    std::size_t shortRows = random_.chance(4) ? random_.between(1, 30) : 0;  // in percent
    std::size_t longRows = random_.chance(6) ? random_.between(1, 30) : 0;
    for (std::size_t r = 0; r < count; ++r) {
      if (earlier != nullptr && random_.chance(40)) {
        table.rows.push_back(random_.pick(earlier->rows));
        continue;
      }
      if (!table.rows.empty() && random_.chance(8)) {
        table.rows.push_back(random_.pick(table.rows));  // a duplicate line
        continue;
      }
      std::vector<std::string> values;
      for (std::size_t i = 0; i < std::max<std::size_t>(width, 1); ++i) {
        values.push_back(value(pools[i]));
      }
      if (random_.chance(shortRows) && values.size() > 1) {
        values.resize(random_.between(1, values.size() - 1));
      }
      if (random_.chance(longRows)) {
        for (std::size_t extra = random_.between(1, 2); extra > 0; --extra) {
          values.push_back(value(kValues));
        }
      }
      std::string row = join(values, ",");
      if (random_.perMille(5)) row = std::string(random_.between(1, 3), ' ');
      if (row.empty()) row = random_.chance(50) ? " " : ",";  // an empty line would end the block
      table.rows.push_back(row);
    }
    return table;
  }

  // The schema line's text: spaces around words, doubled commas and pieces without words now
  // and then, all of which give the same columns.
  std::string schemaText(const InputTable& table) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      std::string piece = table.columns[i];
      if (!table.types[i].empty()) piece += " " + table.types[i];
      if (random_.chance(8)) piece = " " + table.columns[i] + "  " + table.types[i] + " ";
      pieces.push_back(piece);
      if (random_.chance(3)) pieces.push_back(random_.chance(50) ? "" : " ");
    }
    return table.name + "(" + join(pieces, ",") + ")";
  }

  // The schema line as lines: mostly one, sometimes cut in two or three, rarely after a ")".
  std::vector<std::string> schemaLines(const std::string& schema) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    if (random_.chance(12) && schema.size() > 2) {
      for (std::size_t cuts = random_.between(1, 2); cuts > 0; --cuts) {
        std::size_t at = random_.between(start + 1, schema.size() - 1);
        // A line that ends in ")" ends the schema line there; now and then on purpose.
        if (schema[at - 1] == ')' && !random_.chance(10)) continue;
        lines.push_back(schema.substr(start, at - start));
        start = at;
        if (start + 1 >= schema.size()) break;
      }
    }
    lines.push_back(schema.substr(start));
    return lines;
  }

  // ---- The guessed catalog ----

  // The guess of the last table of the name, or nullptr.
  TableGuess* latest(const std::string& name) {
    TableGuess* found = nullptr;
    for (TableGuess& guess : guesses_) {
      if (guess.name == name) found = &guess;
    }
    return found;
  }

  Expr derived(const std::string& text, std::vector<std::string> columns, std::size_t rows) {
    Expr result;
    result.text = text;
    result.name = "tabl_" + std::to_string(++derivedCount_);
    result.columns = std::move(columns);
    result.rows = std::min(rows, kMaxRows);
    guesses_.push_back({result.name, result.columns, result.rows});
    return result;
  }

  // Spaces that the query scan removes: after "(" and ",".
  std::string gap() { return random_.chance(8) ? std::string(random_.between(1, 2), ' ') : ""; }

  // ---- The query ----

  std::string makeQuery() {
    std::size_t kind = random_.below(1000);
    if (kind < 8) return "";  // the file then starts with an empty line
    if (kind < 30) return leaf().text;
    Expr main = random_.chance(5)   ? deepChain()
                : random_.chance(3) ? rename(random_.between(1, 3), true)
                                    : expression(random_.between(1, 5));
    std::string query = main.text;
    // The text after the last call goes with the name it gives: where an input table is
    // named so ("tabl_3 " after a call that makes tabl_3), the result is that input table.
    std::string last = "tabl_" + std::to_string(derivedCount_);
    for (const InputTable& table : tables_) {
      if (main.name == last && table.name.size() > last.size() &&
          table.name.compare(0, last.size(), last) == 0 &&
          std::isdigit(static_cast<unsigned char>(table.name[last.size()])) == 0 &&
          random_.chance(50)) {
        return query + table.name.substr(last.size());
      }
    }
    // Text around the call: most of it makes the result name no table.
    kind = random_.below(1000);
    if (kind < 15) {
      query += random_.chance(50) ? " " : "x";
    } else if (kind < 35) {
      query = random_.chance(50) ? query + "," + gap() + leaf().text
                                 : leaf().text + "," + gap() + query;
    } else if (kind < 45) {
      query += ")";
    } else if (kind < 55 && !query.empty()) {
      query.pop_back();  // the outermost call never closes
    } else if (kind < 65) {
      query = random_.pick(std::vector<std::string>{"f(", "(", "Select(", "union ("}) + query + ")";
    } else if (kind < 75) {
      query = std::string(random_.between(1, 3), ' ') + query;
    }
    return query;
  }

  Expr leaf() {
    std::vector<const TableGuess*> visible;
    for (TableGuess& guess : guesses_) {
      if (latest(guess.name) == &guess) visible.push_back(&guess);
    }
    if (visible.empty() || (unknownNames_ && random_.chance(10))) {
      std::string name = random_.pick(std::vector<std::string>{"Q", "r", "R ", "tabl_9"});
      return {name, name, {}, 0};
    }
    const TableGuess& guess = *random_.pick(visible);
    // An input table named like the next derived table with a text after it ("tabl_3x") is
    // named by that call with the text after its ")": "select(R,false)x".
    std::string next = "tabl_" + std::to_string(derivedCount_ + 1);
    for (const TableGuess* other : visible) {
      if (other->name.size() > next.size() && other->name.compare(0, next.size(), next) == 0 &&
          std::isdigit(static_cast<unsigned char>(other->name[next.size()])) == 0 &&
          random_.chance(30)) {
        Expr named{"", other->name, other->columns, other->rows};  // before guesses_ grows
        Expr call = derived("select(" + guess.name + ",false)", guess.columns, 0);
        named.text = call.text + named.name.substr(next.size());
        return named;
      }
    }
    return {guess.name, guess.name, guess.columns, guess.rows};
  }

  // A node of the query: a table, or a call of an operator drawn by weight from the lines below,
  // one line per operator: its weight and how its call is drawn.
  Expr expression(int depth) {
    struct OperatorDraw {
      std::size_t weight;
      Expr (*draw)(Generator& generator, int depth);
    };
    static constexpr OperatorDraw kDraws[] = {
        {24, [](Generator& g, int depth) { return g.select(depth); }},
        {18, [](Generator& g, int depth) { return g.project(depth); }},
        {11, [](Generator& g, int depth) { return g.setOperation(depth, "union"); }},
        {10, [](Generator& g, int depth) { return g.setOperation(depth, "minus"); }},
        {7, [](Generator& g, int depth) { return g.setOperation(depth, "intersect"); }},
        {8, [](Generator& g, int depth) { return g.product(depth); }},
        {10, [](Generator& g, int depth) { return g.naturalJoin(depth); }},
        {12, [](Generator& g, int depth) { return g.rename(depth, g.random_.chance(12)); }},
    };
    if (depth <= 0 || random_.chance(20)) return leaf();
    std::size_t total = 0;
    for (const OperatorDraw& line : kDraws) total += line.weight;
    std::size_t kind = random_.below(total);
    for (const OperatorDraw& line : kDraws) {
      if (kind < line.weight) return line.draw(*this, depth);
      kind -= line.weight;
    }
    return leaf();
  }

  // Long chains of calls, each on the one inside it.
  Expr deepChain() {
    Expr current = leaf();
    for (std::size_t steps = random_.between(10, 80); steps > 0; --steps) {
      std::size_t kind = random_.below(7);
      if (kind == 0) {
        current = derived("select(" + current.text + "," + condition(current.columns, 1) + ")",
                          current.columns, current.rows);
      } else if (kind == 1 && !current.columns.empty()) {
        // Each name once, so that the width stays as it is (a name twice would double it).
        std::vector<std::string> names;
        for (const std::string& column : current.columns) {
          if (std::find(names.begin(), names.end(), column) == names.end()) names.push_back(column);
        }
        current = projectOf(current, names);
      } else if (kind == 2) {
        Expr other = leaf();
        current = derived("union(" + current.text + "," + other.text + ")", current.columns,
                          current.rows + other.rows);
      } else if (kind == 3) {
        current = derived("minus(" + current.text + "," + leaf().text + ")", current.columns,
                          current.rows);
      } else if (kind == 4) {
        current = renameOf(current, random_.pick(kFreshNames), current.columns.size());
      } else if (kind == 5) {
        current = derived("intersect(" + current.text + "," + leaf().text + ")", current.columns,
                          current.rows);
      } else {
        current =
            derived("select(" + current.text + ",NOT(NOT(" + condition(current.columns, 1) + ")))",
                    current.columns, current.rows);
      }
    }
    return current;
  }

  Expr select(int depth) {
    Expr source = expression(depth - 1);
    std::string text;
    std::size_t kind = random_.below(100);
    if (kind < 3) {
      text = "select(" + gap() + source.text + ")";  // the name is the condition too
    } else if (kind < 6) {
      text = "select(" + gap() + source.text + "," +
             random_.pick(std::vector<std::string>{"", "true", "false", "TRUE"}) + ")";
    } else {
      text = "select(" + gap() + source.text + "," + gap() +
             condition(source.columns, static_cast<int>(random_.below(4))) + ")";
    }
    return derived(text, source.columns, source.rows);
  }

  std::string operand(const std::vector<std::string>& columns) {
    if (!columns.empty() && random_.chance(65)) return random_.pick(columns);
    std::size_t kind = random_.below(100);
    if (kind < 10) return random_.pick(kColumnNames);  // a column of some other table, or none
    if (kind < 15) return random_.chance(50) ? "true" : "false";
    for (;;) {
      std::string literal = random_.pick(kValues);
      if (usableAsLiteral(literal)) return literal;
    }
  }

  std::string comparison(const std::vector<std::string>& columns, int depth = 1) {
    std::string left = operand(columns);
    std::string right = operand(columns);
    if (random_.perMille(15)) {  // an operator call in a comparison: its name is a literal
      left = expression(1).text;
    }
    if (depth > 0 && random_.chance(6)) {
      // An operand made by an inner call: a truth word (a column where one is named so), a
      // call rebuilt as text around one, or text after one; commas in it make more pieces.
      std::string inner = comparison(columns, depth - 1);
      switch (random_.below(4)) {
        case 0:
          break;
        case 1:
          inner = "f(" + inner + ")";
          break;
        case 2:
          inner = "g(" + inner + "," + operand(columns) + ")";
          break;
        default:
          inner += "x";
          break;
      }
      (random_.chance(50) ? left : right) = inner;
    }
    return random_.pick(kComparisons) + "(" + left + "," + gap() + right + ")";
  }

  // Conditions that are no error but rarely mean what they look like, and malformed ones.
  std::string oddCondition(const std::vector<std::string>& columns) {
    std::string a = operand(columns);
    std::string b = operand(columns);
    switch (random_.below(14)) {
      case 0:
        return "EQ(" + a + ")";  // an error: one argument
      case 1:
        return "AND(true)";  // an error
      case 2:
        return "EQ(," + a + ")";  // an error: the empty piece vanishes
      case 3:
        return "(EQ(" + a + "," + b + "))";
      case 4:
        return "EQ(" + a + "," + b + "),true";
      case 5:
        return "LT(" + a + "," + b + ")x";
      case 6:
        return "eq(" + a + "," + b + ")";
      case 7:
        return "EQ (" + a + "," + b + ")";
      case 8:
        return "f(" + a + ", " + b + ")";
      case 9:
        return "NOT(false," + a + ")";
      case 10:
        return "AND(" + comparison(columns) + "," + comparison(columns) + ",false)";
      case 11:
        return "GTE(" + a + "," + b + "," + operand(columns) + ")";
      case 12:
        return "OR(" + a + " ," + b + ")";  // a space before ","
      default:
        return "NOT(" + a + ")";
    }
  }

  std::string condition(const std::vector<std::string>& columns, int depth) {
    if (random_.chance(5)) return oddCondition(columns);
    std::size_t kind = random_.below(100);
    if (depth <= 0 || kind < 40) return comparison(columns);
    if (kind < 62) {
      return std::string(random_.chance(50) ? "AND(" : "OR(") + condition(columns, depth - 1) +
             "," + gap() + condition(columns, depth - 1) + ")";
    }
    if (kind < 80) return "NOT(" + condition(columns, depth - 1) + ")";
    if (kind < 86) return random_.chance(70) ? "true" : "false";
    return comparison(columns);
  }

  // project(source, list) with the columns the list selects: source columns in table order,
  // and for each the list entries that name it.
  Expr projectOf(const Expr& source, const std::vector<std::string>& list) {
    std::vector<std::string> columns;
    for (const std::string& column : source.columns) {
      for (const std::string& entry : list) {
        if (entry == column) columns.push_back(column);
      }
    }
    // Repeated names multiply columns at every level of nested projects: past a few hundred, the
    // source stands for itself.
    if (columns.size() > kMaxColumns) return source;
    std::string text = "project(";
    text += gap() + source.text;
    for (const std::string& entry : list) {
      text += ",";
      text += gap();
      text += entry;
    }
    return derived(text + ")", columns, source.rows);
  }

  Expr project(int depth) {
    Expr source = expression(depth - 1);
    std::vector<std::string> list;
    if (!source.columns.empty()) {
      for (std::size_t n = random_.between(1, 3); n > 0; --n) {
        list.push_back(random_.pick(source.columns));
      }
    }
    if (random_.chance(15) && !list.empty()) list.push_back(list.front());  // repeated
    if (random_.chance(10)) list.insert(list.begin() + random_.below(list.size() + 1), "zz");
    if (random_.chance(5) && !list.empty()) list.insert(list.begin() + 1, "");  // "a,,b"
    if (random_.chance(3) && !list.empty()) list.back() += " ";                 // "a )"
    if (random_.perMille(15)) list.clear();  // project(R): an error
    return projectOf(source, list);
  }

  // rename(source, name(columns...)): the table itself takes the name; no derived number.
  // `opening` stands before the new name: "(" and spaces, such as "((" or "( ". The query scan
  // drops the spaces, and the rename splits its second piece at every "(", so the name is the
  // same; each "(" closes after the column list and leaves a ")" at the end of the last column
  // name written.
  Expr renameOf(const Expr& source, const std::string& name, std::size_t count,
                const std::string& opening = "") {
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < count; ++i) {
      std::string column = random_.pick(kColumnNames);
      if (random_.chance(3)) column += " ";  // a column name that ends in a space
      columns.push_back(column);
    }
    std::string closing(static_cast<std::size_t>(std::count(opening.begin(), opening.end(), '(')),
                        ')');
    std::string text = "rename(" + gap() + source.text + "," + gap() + opening + name + "(";
    for (std::size_t i = 0; i < columns.size(); ++i)
      text += (i > 0 ? "," + gap() : "") + columns[i];
    text += ")" + closing + ")";
    if (!columns.empty()) columns.back() += closing;
    Expr result{text, name, source.columns, source.rows};
    for (std::size_t i = 0; i < columns.size() && i < result.columns.size(); ++i) {
      result.columns[i] = columns[i];
    }
    if (TableGuess* target = latest(source.name)) {
      target->name = name;
      target->columns = result.columns;
    }
    return result;
  }

  // A rename; `ontoFirstSide` makes it one of a set operation's result onto the name of that
  // operation's first side, often an input table, which the output file then still shows with all
  // its rows.
  Expr rename(int depth, bool ontoFirstSide) {
    std::string firstSide;
    Expr source =
        ontoFirstSide
            ? setOperation(std::max(depth - 1, 1),
                           random_.pick(std::vector<std::string>{"minus", "intersect", "union"}),
                           &firstSide)
            : expression(depth - 1);
    if (!ontoFirstSide && random_.chance(3)) {
      // Odd forms: "S" and "" are errors; the others split piece 1 at every "(".
      std::string form = random_.pick(std::vector<std::string>{
          "S", "", "(x)", "(S(x))", "S((x))", "S(x(y))", "S(x,y(z))", "S(x)y", "S(x,)"});
      std::string text = "rename(" + source.text + (form.empty() ? "" : "," + form) + ")";
      if (TableGuess* target = latest(source.name)) target->name = "S";
      return {text, "S", source.columns, source.rows};
    }
    std::string name;
    std::size_t kind = random_.below(100);
    if (ontoFirstSide) {
      name = firstSide;
    } else if (kind < 35) {
      name = random_.pick(kFreshNames);
    } else if (kind < 60 && !tables_.empty()) {
      name = random_.pick(tables_).name;  // onto an input table's name
    } else if (kind < 80) {
      name = "tabl_" + std::to_string(derivedCount_ + random_.between(0, 2));
    } else if (kind < 90) {
      name = source.name;
    } else {
      name = random_.pick(kTableNames);
    }
    if (name.empty() || (name.back() == ' ' && !ontoFirstSide)) name = "U";
    if (name == "select" && random_.chance(80)) name = "V";  // "select(...)" would be a call
    std::size_t width = source.columns.size();
    std::size_t count = width == 0 ? 0 : random_.between(1, width);
    if (random_.chance(2)) count = width + 1;  // more names than columns: an error
    if (random_.chance(4)) count = 0;          // "N()": the first column is named ""
    // The new name behind one "(" or more, with spaces between them now and then.
    std::string opening;
    if (random_.chance(ontoFirstSide ? 50 : 10)) {
      opening = random_.pick(std::vector<std::string>{"(", "((", "( ", "(( ", "( (", " (", "((("});
    }
    return renameOf(source, name, count, opening);
  }

  // union, minus or intersect. `firstSide`, when given, is set to the name of the table its first
  // side gives, and the second side is then another table than the first.
  Expr setOperation(int depth, const std::string& keyword, std::string* firstSide = nullptr) {
    Expr a = expression(depth - 1);
    Expr b;
    bool other = firstSide != nullptr;
    if (!other && random_.chance(10)) {
      b = {a.name, a.name, a.columns, a.rows};  // the same table again, by its name
    } else if (!other && keyword != "union" && random_.chance(20)) {
      // Some rows of the first side, found by the name its call gave.
      b = derived("select(" + a.name + "," + condition(a.columns, 1) + ")", a.columns, a.rows);
    } else {
      b = expression(depth - 1);
      // Mostly as wide as the first side: project the second onto as many columns.
      if (b.columns.size() != a.columns.size() && !a.columns.empty() && !b.columns.empty() &&
          random_.chance(75)) {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < a.columns.size(); ++i) {
          list.push_back(b.columns[i % b.columns.size()]);
        }
        b = projectOf(b, list);
      }
    }
    std::size_t rows = keyword == "union" ? a.rows + b.rows : a.rows;
    if (firstSide != nullptr) *firstSide = a.name;
    return derived(keyword + "(" + gap() + a.text + "," + gap() + b.text + ")", a.columns, rows);
  }

  Expr product(int depth) {
    Expr a = expression(depth - 1);
    Expr b = expression(depth - 1);
    if (a.rows * b.rows > kMaxProductRows || a.rows > 500 || b.rows > 500) {
      return derived("union(" + a.text + "," + b.text + ")", a.columns, a.rows + b.rows);
    }
    std::vector<std::string> columns = a.columns;
    columns.insert(columns.end(), b.columns.begin(), b.columns.end());
    return derived("product(" + gap() + a.text + "," + gap() + b.text + ")", columns,
                   std::max<std::size_t>(a.rows * b.rows, 1));
  }

  // The natural join: A's columns, then B's whose names A lacks. Shared names come from the
  // few column names tables draw from, from products and renames, and from joins of a table
  // with itself or with a projection of itself.
  Expr naturalJoin(int depth) {
    Expr a = expression(depth - 1);
    Expr b;
    std::size_t kind = random_.below(100);
    if (kind < 8) {
      b = {a.name, a.name, a.columns, a.rows};  // the table itself: every name shared
    } else if (kind < 18 && !a.columns.empty()) {
      // Some of its own columns, found by the name its call gave: those names shared.
      std::vector<std::string> list;
      for (std::size_t n = random_.between(1, 2); n > 0; --n)
        list.push_back(random_.pick(a.columns));
      Expr self{a.name, a.name, a.columns, a.rows};
      b = projectOf(self, list);
    } else {
      b = expression(depth - 1);
    }
    if (a.rows * b.rows > kMaxJoinPairs || a.rows > 2000 || b.rows > 2000) {
      return derived("intersect(" + a.text + "," + b.text + ")", a.columns, a.rows);
    }
    std::vector<std::string> columns = a.columns;
    for (const std::string& column : b.columns) {
      if (std::find(a.columns.begin(), a.columns.end(), column) == a.columns.end())
        columns.push_back(column);
    }
    return derived("join(" + gap() + a.text + "," + gap() + b.text + ")", columns,
                   std::max<std::size_t>(a.rows * b.rows, 1));
  }

  // ---- The file ----

  std::string makeFile(const std::string& query) {
    std::vector<std::string> lines;
    if (query.empty()) {
      for (std::size_t n = random_.between(1, 2); n > 0; --n) lines.push_back("");
    } else {
      // The query, sometimes spread over a few lines.
      std::size_t start = 0;
      if (random_.chance(10) && query.size() > 2) {
        for (std::size_t cuts = random_.between(1, 3); cuts > 0; --cuts) {
          if (start + 1 >= query.size()) break;
          std::size_t at = random_.between(start + 1, query.size() - 1);
          lines.push_back(query.substr(start, at - start));
          start = at;
        }
      }
      lines.push_back(query.substr(start));
    }
    auto separate = [&] {
      std::size_t blanks = random_.chance(75) ? 1 : random_.between(2, 3);
      for (; blanks > 0; --blanks) lines.push_back("");
    };
    if (!random_.chance(2)) separate();  // else the first schema line joins the query
    for (const InputTable& table : tables_) {
      if (random_.chance(2)) lines.push_back("x");  // joined in front of the schema line
      for (const std::string& line : schemaLines(schemaText(table))) lines.push_back(line);
      for (const std::string& row : table.rows) lines.push_back(row);
      separate();
    }
    if (random_.chance(3)) {  // a block without a schema line: only echoed
      lines.push_back("no table here");
      lines.push_back("a,b");
      separate();
    }
    if (random_.chance(60)) {
      while (!lines.empty() && lines.back().empty()) lines.pop_back();
    }

    std::size_t endings = random_.below(100);  // LF, CR LF, or both mixed
    std::string file;
    for (const std::string& line : lines) {
      bool crlf = endings < 82 ? false : endings < 96 ? true : random_.chance(50);
      file += line + (crlf ? "\r\n" : "\n");
    }
    if (random_.chance(15) && !file.empty()) {  // no line feed after the last line
      file.pop_back();
      if (!file.empty() && file.back() == '\r' && random_.chance(70)) file.pop_back();
    }
    if (random_.chance(2)) file = "\xEF\xBB\xBF" + file;  // a byte-order mark
    return file;
  }

  Random random_;
  std::vector<InputTable> tables_;
  std::vector<TableGuess> guesses_;  // in creation order, as the catalog will hold them
  std::size_t derivedCount_ = 0;
  bool unknownNames_ = false;  // whether some names in the query name no table
};

}  // namespace

GeneratedInput generateInput(std::uint64_t seed) {
  return Generator(seed).run();
}

}  // namespace relalg
