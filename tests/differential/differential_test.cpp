// Differential test: random well-formed inputs and queries, evaluated by relalg and translated to
// SQL for SQLite, from a fixed list of seeds. Both must give the same rows, in relalg's order.
//
// Inputs: a few tables of 1 to 4 columns whose rows hold exactly one non-empty value per column,
// short texts from a small alphabet (spaces, digits, both cases, quotes, bytes >= 0x80) without
// ",", "(" or ")". Queries: nests of all eight operators, kept unambiguous for SQL: a product only
// of tables with disjoint column names, union, minus and intersect only of tables with as many
// columns, a join of one side with some columns of itself (or of tables sharing no name),
// rename only of derived tables and to fresh names, select conditions comparing columns with
// columns and with literals that name no column, under AND, OR and NOT.
//
// relalg orders whole row texts byte-wise, which is not the order of the columns when a value
// holds a byte below ",", so SQLite's rows are joined with "," and sorted as byte strings (as
// std::string compares them) before the comparison. Every case is evaluated in-process; every
// few cases also run as a whole run from an input file, checking standard output and the output
// file too; every second such run with warnings and the trace of every call and table on, which
// must not change what is computed. Every case is also exported by relalg-sql and its script
// run on a fresh database: it must print relalg's rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/evaluation_error.h"
#include "catalog/table_catalog.h"
#include "diagnostics/run_checks.h"
#include "differential/sqlite_database.h"
#include "query/operator_dispatch.h"
#include "read_file.h"
#include "run/relalg_run.h"
#include "sql/case_check.h"
#include "sql/sqlite_script.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr int kSeedCount = 40;
constexpr int kTableSetsPerSeed = 10;
constexpr int kQueriesPerTableSet = 10;
constexpr int kWholeRunEvery = 16;  // every 16th case also runs from an input file
constexpr int kFailuresShown = 3;   // per seed, so that one fault does not flood the log

// Kept small so that the nested products stay small.
constexpr std::size_t kMaxRowsEstimate = 3000;
constexpr std::size_t kMaxColumns = 8;

// std::mt19937_64 is fully specified, so the same seed gives the same cases everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool percent(std::size_t p) { return below(100) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
  }

 private:
  std::mt19937_64 engine_;
};

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += separator;
    text += pieces[i];
  }
  return text;
}

std::string sqlName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string sqlText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// ---- Inputs ----

struct InputTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> types;
  std::vector<std::vector<std::string>> rows;  // in input order, repeats allowed
};

std::string schemaLine(const InputTable& table) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    pieces.push_back(table.columns[i] + " " + table.types[i]);
  return table.name + "(" + join(pieces, ",") + ")";
}

std::string inputFile(const std::vector<InputTable>& tables, const std::string& query) {
  std::string text = query + "\n";
  for (const InputTable& table : tables) {
    text += "\n" + schemaLine(table) + "\n";
    for (const auto& row : table.rows) text += join(row, ",") + "\n";
  }
  return text;
}

// Names: lower-case letters, sometimes with a two-byte letter, never repeated within a case.
// SQLite compares names without regard to ASCII case, so upper case stays out of them.
class NamePool {
 public:
  explicit NamePool(Random& random) : random_(random) {}
  std::string fresh() {
    for (;;) {
      std::string name;
      std::size_t length = 1 + random_.below(3);
      for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + random_.below(26));
      if (random_.percent(10)) name += "\xc3\xa9";
      if (used_.insert(name).second) return name;
    }
  }

 private:
  Random& random_;
  std::set<std::string> used_;
};

std::string randomValue(Random& random) {
  static const std::vector<std::string> kSymbols = {"a", "b", "x", "A", "B", "Z", "0", "1",
                                                    "9", " ", "!", "+", "-", ".", "'", "~"};
  static const std::vector<std::string> kHighSymbols = {"\x80", "\xc3\xa9", "\xff"};
  std::size_t length = random.percent(50) ? 1 : random.percent(70) ? 2 : 3;
  std::string value;
  for (std::size_t i = 0; i < length; ++i)
    value += random.percent(8) ? random.pick(kHighSymbols) : random.pick(kSymbols);
  return value;
}

std::vector<InputTable> generateTables(Random& random, NamePool& names) {
  static const std::vector<std::string> kTypes = {"text", "int", "char(8)"};
  std::vector<InputTable> tables(2 + random.below(3));
  for (std::size_t t = 0; t < tables.size(); ++t) {
    InputTable& table = tables[t];
    table.name = "r" + std::to_string(t);
    std::size_t columns = 1 + random.below(4);
    for (std::size_t c = 0; c < columns; ++c) {
      table.columns.push_back(names.fresh());
      table.types.push_back(random.pick(kTypes));
    }
    std::size_t rows = random.below(7);
    for (std::size_t r = 0; r < rows; ++r) {
      // Now and then a repeat of an earlier row, which must collapse.
      if (r > 0 && random.percent(15)) {
        std::vector<std::string> repeated = random.pick(table.rows);
        table.rows.push_back(std::move(repeated));
        continue;
      }
      std::vector<std::string>& row = table.rows.emplace_back();
      for (std::size_t c = 0; c < columns; ++c) row.push_back(randomValue(random));
    }
  }
  return tables;
}

// ---- Queries ----

struct Operand {
  bool isColumn;
  std::string text;
};

struct Condition;
using ConditionPtr = std::shared_ptr<const Condition>;

struct Comparison {
  const char* keyword;
  const char* sql;
};
constexpr Comparison kComparisons[] = {{"EQ", "="},   {"NEQ", "<>"}, {"LT", "<"},
                                       {"LTE", "<="}, {"GT", ">"},   {"GTE", ">="}};

struct Condition {
  enum class Kind { kCompare, kAnd, kOr, kNot, kTruth } kind;
  std::size_t comparison = 0;  // into kComparisons
  Operand left, right;
  bool truth = false;
  ConditionPtr first, second;
};

struct Expression;
using ExpressionPtr = std::shared_ptr<const Expression>;

struct Expression {
  enum class Kind {
    kTable,
    kSelect,
    kProject,
    kProduct,
    kJoin,
    kUnion,
    kMinus,
    kIntersect,
    kRename
  } kind;
  std::string table;  // kTable
  ExpressionPtr first, second;
  ConditionPtr condition;            // kSelect
  std::vector<std::string> list;     // kProject: the list as written; kRename: the new names
  std::vector<std::string> columns;  // of the result
  std::size_t maxRows = 0;           // an upper bound
};

bool sharesColumn(const Expression& a, const Expression& b) {
  for (const std::string& column : b.columns)
    if (std::find(a.columns.begin(), a.columns.end(), column) != a.columns.end()) return true;
  return false;
}

class QueryGenerator {
 public:
  QueryGenerator(Random& random, NamePool& names, const std::vector<InputTable>& tables)
      : random_(random), names_(names), tables_(tables) {
    for (const InputTable& table : tables)
      for (const auto& row : table.rows) values_.insert(values_.end(), row.begin(), row.end());
  }

  ExpressionPtr generate(int depth) {
    if (depth <= 0 || random_.percent(20)) return leaf();
    for (;;) {
      switch (random_.below(10)) {
        case 0:
        case 1:
          return select(generate(depth - 1), static_cast<int>(random_.below(4)));
        case 2:
          return project(generate(depth - 1), 0);
        case 3:
          if (ExpressionPtr made = product(depth)) return made;
          break;
        case 4:
          return setOperation(Expression::Kind::kUnion, depth);
        case 5:
          return setOperation(Expression::Kind::kMinus, depth);
        case 6:
          return setOperation(Expression::Kind::kIntersect, depth);
        case 7:
          if (ExpressionPtr made = join(depth)) return made;
          break;
        default:
          return rename(generate(depth - 1), 0);
      }
    }
  }

 private:
  ExpressionPtr leaf() {
    const InputTable& table = tables_[random_.below(tables_.size())];
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kTable;
    made->table = table.name;
    made->columns = table.columns;
    made->maxRows = table.rows.size();
    return made;
  }

  ExpressionPtr select(ExpressionPtr source, int conditionDepth) {
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kSelect;
    made->condition = condition(source->columns, conditionDepth);
    made->columns = source->columns;
    made->maxRows = source->maxRows;
    made->first = std::move(source);
    return made;
  }

  // Keeps `count` columns of the source (a random number when 0), listed in random order;
  // sometimes the list also names a column the source lacks, which is ignored.
  ExpressionPtr project(ExpressionPtr source, std::size_t count) {
    std::vector<std::string> list = source->columns;
    random_.shuffle(list);
    if (count == 0) count = 1 + random_.below(list.size());
    list.resize(count);
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kProject;
    for (const std::string& column : source->columns)
      if (std::find(list.begin(), list.end(), column) != list.end())
        made->columns.push_back(column);
    if (random_.percent(10))
      list.insert(list.begin() + random_.below(list.size() + 1), names_.fresh());
    made->list = std::move(list);
    made->maxRows = source->maxRows;
    made->first = std::move(source);
    return made;
  }

  // Gives the first `count` columns (a random number when 0) fresh names. The source is a
  // derived table, since renaming an input table in place would change it for the rest of the
  // query; an input table is first copied by a project of all its columns.
  ExpressionPtr rename(ExpressionPtr source, std::size_t count) {
    if (source->kind == Expression::Kind::kTable) source = project(source, source->columns.size());
    if (count == 0) count = 1 + random_.below(source->columns.size());
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kRename;
    made->columns = source->columns;
    for (std::size_t i = 0; i < count; ++i) {
      made->list.push_back(names_.fresh());
      made->columns[i] = made->list.back();
    }
    made->maxRows = source->maxRows;
    made->first = std::move(source);
    return made;
  }

  ExpressionPtr product(int depth) {
    ExpressionPtr first = generate(depth - 1);
    ExpressionPtr second = generate(depth - 1);
    if (first->columns.size() + second->columns.size() > kMaxColumns ||
        first->maxRows * second->maxRows > kMaxRowsEstimate)
      return nullptr;
    if (sharesColumn(*first, *second)) second = rename(second, second->columns.size());
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kProduct;
    made->columns = first->columns;
    made->columns.insert(made->columns.end(), second->columns.begin(), second->columns.end());
    made->maxRows = first->maxRows * second->maxRows;
    made->first = std::move(first);
    made->second = std::move(second);
    return made;
  }

  // Column names are never shared between tables, so the second side is mostly some columns of
  // the first (written again, so computed again), with rows to meet; else a join without a
  // shared name, which is a product.
  ExpressionPtr join(int depth) {
    ExpressionPtr first = generate(depth - 1);
    ExpressionPtr second = random_.percent(70) ? project(first, 0) : generate(depth - 1);
    if (random_.percent(30)) second = select(second, 1);
    std::vector<std::string> columns = first->columns;
    for (const std::string& column : second->columns)
      if (std::find(columns.begin(), columns.end(), column) == columns.end())
        columns.push_back(column);
    if (columns.size() > kMaxColumns || first->maxRows * second->maxRows > kMaxRowsEstimate)
      return nullptr;
    auto made = std::make_shared<Expression>();
    made->kind = Expression::Kind::kJoin;
    made->columns = std::move(columns);
    made->maxRows = first->maxRows * second->maxRows;
    made->first = std::move(first);
    made->second = std::move(second);
    return made;
  }

  ExpressionPtr setOperation(Expression::Kind kind, int depth) {
    ExpressionPtr first = generate(depth - 1);
    ExpressionPtr second = withColumnCount(depth - 1, first->columns.size(), first);
    auto made = std::make_shared<Expression>();
    made->kind = kind;
    made->columns = first->columns;
    made->maxRows = first->maxRows + (kind == Expression::Kind::kUnion ? second->maxRows : 0);
    made->first = std::move(first);
    made->second = std::move(second);
    return made;
  }

  // A random expression with exactly `count` columns; failing that, a selection from `like`.
  ExpressionPtr withColumnCount(int depth, std::size_t count, const ExpressionPtr& like) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      ExpressionPtr made = generate(depth);
      if (made->columns.size() == count) return made;
      if (made->columns.size() > count) return project(made, count);
    }
    return select(like, static_cast<int>(random_.below(3)));
  }

  ConditionPtr condition(const std::vector<std::string>& columns, int depth) {
    auto made = std::make_shared<Condition>();
    if (depth <= 0 || random_.percent(30)) {
      if (random_.percent(8)) {
        made->kind = Condition::Kind::kTruth;
        made->truth = random_.percent(50);
        return made;
      }
      made->kind = Condition::Kind::kCompare;
      made->comparison = random_.below(std::size(kComparisons));
      // Column with column, column with literal, literal with column, now and then two literals.
      std::size_t form = random_.below(10);
      made->left = form < 7 ? column(columns) : literal(columns);
      made->right = form < 4 || form == 7 || form == 8 ? column(columns) : literal(columns);
      return made;
    }
    switch (random_.below(5)) {
      case 0:
      case 1:
        made->kind = Condition::Kind::kAnd;
        break;
      case 2:
      case 3:
        made->kind = Condition::Kind::kOr;
        break;
      default:
        made->kind = Condition::Kind::kNot;
        made->first = condition(columns, depth - 1);
        return made;
    }
    made->first = condition(columns, depth - 1);
    made->second = condition(columns, depth - 1);
    return made;
  }

  Operand column(const std::vector<std::string>& columns) { return {true, random_.pick(columns)}; }

  // A literal names no column of the table it is compared in. It has no leading space, which
  // the query scan would remove; half of the time it is a value that occurs in the input.
  Operand literal(const std::vector<std::string>& columns) {
    for (;;) {
      std::string text =
          random_.percent(50) && !values_.empty() ? random_.pick(values_) : randomValue(random_);
      text.erase(0, text.find_first_not_of(' '));
      if (text.empty() || std::find(columns.begin(), columns.end(), text) != columns.end())
        continue;
      return {false, text};
    }
  }

  Random& random_;
  NamePool& names_;
  const std::vector<InputTable>& tables_;
  std::vector<std::string> values_;
};

// ---- Rendering ----

// The relalg query text. Spaces that the query scan removes (after "(" and ",") are put in now
// and then; renamed tables get names of their own, so a part of the query written twice stays
// apart.
class QueryWriter {
 public:
  explicit QueryWriter(Random& random) : random_(random) {}

  std::string write(const Expression& e) {
    using Kind = Expression::Kind;
    switch (e.kind) {
      case Kind::kTable:
        return e.table;
      case Kind::kSelect:
        return "select(" + space() + write(*e.first) + "," + space() + write(*e.condition) + ")";
      case Kind::kProject: {
        std::string text = "project(" + space() + write(*e.first);
        for (const std::string& column : e.list) text += "," + space() + column;
        return text + ")";
      }
      case Kind::kProduct:
      case Kind::kJoin:
      case Kind::kUnion:
      case Kind::kMinus:
      case Kind::kIntersect: {
        const char* keyword = e.kind == Kind::kProduct ? "product"
                              : e.kind == Kind::kJoin  ? "join"
                              : e.kind == Kind::kUnion ? "union"
                              : e.kind == Kind::kMinus ? "minus"
                                                       : "intersect";
        return std::string(keyword) + "(" + space() + write(*e.first) + "," + space() +
               write(*e.second) + ")";
      }
      case Kind::kRename: {
        std::string text = "rename(" + space() + write(*e.first) + "," + space() + "n" +
                           std::to_string(++renamed_) + "(";
        for (std::size_t i = 0; i < e.list.size(); ++i)
          text += (i > 0 ? "," : "") + space() + e.list[i];
        return text + "))";
      }
    }
    return {};
  }

  std::string write(const Condition& c) {
    using Kind = Condition::Kind;
    switch (c.kind) {
      case Kind::kTruth:
        return c.truth ? "true" : "false";
      case Kind::kCompare:
        return std::string(kComparisons[c.comparison].keyword) + "(" + space() + c.left.text + "," +
               space() + c.right.text + ")";
      case Kind::kNot:
        return "NOT(" + space() + write(*c.first) + ")";
      default:
        return std::string(c.kind == Kind::kAnd ? "AND(" : "OR(") + space() + write(*c.first) +
               "," + space() + write(*c.second) + ")";
    }
  }

 private:
  std::string space() { return random_.percent(15) ? " " : ""; }

  Random& random_;
  int renamed_ = 0;
};

// The same query in SQL, as a SELECT statement.
class SqlWriter {
 public:
  std::string write(const Expression& e) {
    using Kind = Expression::Kind;
    switch (e.kind) {
      case Kind::kTable:
        return "SELECT * FROM " + sqlName(e.table);
      case Kind::kSelect:
        return "SELECT DISTINCT * FROM " + from(*e.first) + " WHERE " + write(*e.condition);
      case Kind::kProject: {
        std::vector<std::string> columns;
        for (const std::string& column : e.columns) columns.push_back(sqlName(column));
        return "SELECT DISTINCT " + join(columns, ", ") + " FROM " + from(*e.first);
      }
      case Kind::kProduct:
        return "SELECT DISTINCT * FROM " + from(*e.first) + " CROSS JOIN " + from(*e.second);
      case Kind::kJoin:
        // No expression repeats a column name, so SQL's natural join has relalg's columns.
        return "SELECT DISTINCT * FROM " + from(*e.first) + " NATURAL JOIN " + from(*e.second);
      case Kind::kUnion:
      case Kind::kMinus:
      case Kind::kIntersect:
        return "SELECT * FROM " + from(*e.first) +
               (e.kind == Kind::kUnion   ? " UNION "
                : e.kind == Kind::kMinus ? " EXCEPT "
                                         : " INTERSECT ") +
               "SELECT * FROM " + from(*e.second);
      case Kind::kRename: {
        std::vector<std::string> columns;
        for (std::size_t i = 0; i < e.columns.size(); ++i) {
          std::string old = sqlName(e.first->columns[i]);
          columns.push_back(i < e.list.size() ? old + " AS " + sqlName(e.list[i]) : old);
        }
        return "SELECT " + join(columns, ", ") + " FROM " + from(*e.first);
      }
    }
    return {};
  }

  std::string write(const Condition& c) {
    using Kind = Condition::Kind;
    switch (c.kind) {
      case Kind::kTruth:
        return c.truth ? "1" : "0";
      case Kind::kCompare:
        return "(" + operand(c.left) + " " + kComparisons[c.comparison].sql + " " +
               operand(c.right) + ")";
      case Kind::kNot:
        return "(NOT " + write(*c.first) + ")";
      default:
        return "(" + write(*c.first) + (c.kind == Kind::kAnd ? " AND " : " OR ") +
               write(*c.second) + ")";
    }
  }

 private:
  std::string from(const Expression& e) {
    return "(" + write(e) + ") AS q" + std::to_string(++subqueries_);
  }
  static std::string operand(const Operand& o) {
    return o.isColumn ? sqlName(o.text) : sqlText(o.text);
  }

  int subqueries_ = 0;
};

// ---- Evaluation ----

struct RelalgResult {
  std::string error;  // empty when the query ran
  std::string name;
  std::vector<std::string> columns, types, rows;
};

RelalgResult evaluateInProcess(const std::vector<InputTable>& tables, const std::string& query) {
  RelalgResult result;
  TableCatalog catalog;
  for (const InputTable& input : tables) {
    Table table;
    table.name = input.name;
    table.columns = input.columns;
    table.types = input.types;
    Table& added = catalog.addTable(std::move(table));
    // One block of lines, as the input reader hands rows over.
    std::string lines;
    for (const auto& row : input.rows) lines += join(row, ",") + "\n";
    if (lines.empty()) continue;
    std::shared_ptr<char> block(new char[lines.size()], std::default_delete<char[]>());
    std::copy(lines.begin(), lines.end(), block.get());
    added.rows.insertLines(block.get(), block.get() + lines.size());
    catalog.keepBuffer(block);
  }
  try {
    // Every input table gives its sorted list back as soon as the query no longer names it.
    result.name = runQuery(catalog, query);
  } catch (const EvaluationError& error) {
    result.error = error.what();
    return result;
  }
  Table* table = catalog.findLatestTable(result.name);
  if (table == nullptr) {
    result.error = "the result \"" + result.name + "\" names no table";
    return result;
  }
  result.columns = table->columns;
  result.types = table->types;
  for (const RowEntry& entry : table->rows.listRows()) result.rows.emplace_back(rowText(entry.row));
  return result;
}

std::vector<std::string> sqliteRows(SqliteDatabase& database, const std::string& sql) {
  std::vector<std::string> rows;
  for (const auto& values : database.query(sql)) rows.push_back(join(values, ","));
  std::sort(rows.begin(), rows.end());  // byte order: std::string compares as unsigned bytes
  return rows;
}

// Runs the case as a whole run from an input file, with warnings and the trace when `traced`;
// returns what differs from the in-process result (empty when nothing does).
std::string checkWholeRun(const std::string& input, const RelalgResult& expected, bool traced) {
  char pattern[] = "/tmp/relalg-differential-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "cannot make a temporary folder";
  fs::path folder(pattern);
  { std::ofstream(folder / "in.txt", std::ios::binary) << input; }
  std::ostringstream diagnostics;
  RunSettings settings;
  if (traced) settings = {true, TraceMode::kTables};
  int status;
  {
    ConsoleFile console((folder / "stdout").string());
    status = runRelalg({(folder / "in.txt").string(), (folder / "out.txt").string(), false},
                       console.file(), diagnostics, settings);
  }
  std::string stdoutText = readFile(folder / "stdout");
  std::string outputText = readFile(folder / "out.txt");
  fs::remove_all(folder);

  std::vector<std::string> columns;
  for (std::size_t i = 0; i < expected.columns.size(); ++i)
    columns.push_back(expected.columns[i] + " " + expected.types[i]);
  std::string table = expected.name + "(" + join(columns, ",") + ")\n";
  for (const std::string& row : expected.rows) table += row + "\n";

  std::string problems;
  // Traced, standard error holds the trace and perhaps warnings, never an error.
  bool diagnosed = traced ? diagnostics.str().find("relalg: error") != std::string::npos
                          : !diagnostics.str().empty();
  if (status != 0 || diagnosed)
    problems += "exit status " + std::to_string(status) + ", diagnostics:\n" + diagnostics.str();
  if (stdoutText != table) problems += "standard output:\n" + stdoutText;
  if (outputText != input + "\n" + table) problems += "output file:\n" + outputText;
  if (!problems.empty()) problems = "expected the table:\n" + table + problems;
  return problems;
}

// Exports the case with relalg-sql and runs its script on SQLite; returns what differs from
// relalg's rows (empty when nothing does).
std::string checkExport(const std::string& input, const std::vector<std::string>& rows) {
  RunFolder folder("relalg-differential-sql");
  ProgramRun sql = runRelalgSqlOn(input, folder.path(), Dialect::kSqlite);
  if (sql.status != 0) return "refused with status " + std::to_string(sql.status) + ":\n" + sql.err;
  EngineOutput engine = runOnSqlite(sql.out);
  std::string expected;
  for (const std::string& row : rows) expected += row + "\n";
  if (engine.error.empty() && engine.rows == expected) return {};
  return "script:\n" + sql.out + "\nSQLite printed:\n" + engine.rows + engine.error;
}

std::string listRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "  [" + row + "]\n";
  return text.empty() ? "  (none)\n" : text;
}

class DifferentialTest : public testing::TestWithParam<int> {};

TEST_P(DifferentialTest, SameRowsAsSqlite) {
  const int seed = GetParam();
  Random random(0x5eed0000u + static_cast<std::uint64_t>(seed));
  int failures = 0;
  int caseNumber = 0;
  for (int set = 0; set < kTableSetsPerSeed && failures < kFailuresShown; ++set) {
    NamePool names(random);
    std::vector<InputTable> tables = generateTables(random, names);
    SqliteDatabase database;
    for (const InputTable& table : tables) {
      std::vector<std::string> columns;
      for (const std::string& column : table.columns) columns.push_back(sqlName(column) + " TEXT");
      database.execute("CREATE TABLE " + sqlName(table.name) + "(" + join(columns, ", ") + ")");
      for (const auto& row : table.rows) database.insertRow(sqlName(table.name), row);
    }
    QueryGenerator generator(random, names, tables);

    for (int q = 0; q < kQueriesPerTableSet && failures < kFailuresShown; ++q, ++caseNumber) {
      ExpressionPtr expression = generator.generate(1 + static_cast<int>(random.below(4)));
      std::string query = QueryWriter(random).write(*expression);
      std::string sql = "SELECT DISTINCT * FROM (" + SqlWriter().write(*expression) + ")";
      std::string input = inputFile(tables, query);
      auto describe = [&] {
        return "seed " + std::to_string(seed) + ", case " + std::to_string(caseNumber) +
               "\ninput file:\n" + visible(input) + "SQL: " + visible(sql) + "\n";
      };

      std::vector<std::string> expected;
      try {
        expected = sqliteRows(database, sql);
      } catch (const std::runtime_error& error) {
        ADD_FAILURE() << describe() << visible(error.what());
        ++failures;
        continue;
      }
      RelalgResult got = evaluateInProcess(tables, query);
      if (!got.error.empty()) {
        ADD_FAILURE() << describe() << "relalg stopped with: " << visible(got.error);
        ++failures;
        continue;
      }
      if (got.columns != expression->columns || got.rows != expected) {
        ADD_FAILURE() << describe()
                      << "expected columns: " << visible(join(expression->columns, ","))
                      << "\ngot columns:      " << visible(join(got.columns, ","))
                      << "\nexpected rows (SQLite, in byte order):\n"
                      << visible(listRows(expected)) << "got rows (relalg):\n"
                      << visible(listRows(got.rows));
        ++failures;
        continue;
      }
      if (std::string problem = checkExport(input, got.rows); !problem.empty()) {
        ADD_FAILURE() << describe() << "relalg-sql: " << visible(problem);
        ++failures;
        continue;
      }
      if (caseNumber % kWholeRunEvery == 0) {
        std::string problems = checkWholeRun(input, got, caseNumber / kWholeRunEvery % 2 == 1);
        if (!problems.empty()) {
          ADD_FAILURE() << describe() << "whole run: " << visible(problems);
          ++failures;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialTest, testing::Range(1, kSeedCount + 1));

}  // namespace
