// The plain model of a run: read the input line by line while echoing it, scan the query once,
// run each operator call as it closes, print the result twice.
//
// Tables are values in one vector in creation order; rows are a std::set<std::string>, whose
// order (std::string compares through char_traits<char>, that is as unsigned bytes, a proper
// prefix first) is the order of every listing. Every query error throws QueryError, which the
// run turns into status 1; a product or join past the budget throws TooLarge, and the run gives
// up.
#include "model/model.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace relalg {

namespace {

struct QueryError {};
struct TooLarge {};

struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> types;  // parallel to columns
  std::set<std::string> rows;
};

struct Catalog {
  std::vector<Table> tables;  // in creation order; rename changes a table where it stands
  long long derivedCount = 0;
  std::size_t productRowsLeft = 0;
  // The pairs of rows joins may still compare: a join compares every pair, kept or not.
  std::size_t joinPairsLeft = 0;
  // The rows all results of the query may still hold together, and the values projects may
  // still write.
  std::size_t resultRowsLeft = 0;
  std::size_t valuesLeft = 0;
};

// ---- Texts ----

// The maximal runs of characters that are not delimiters; never an empty piece.
std::vector<std::string> splitFields(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (delimiters.find(c) == std::string::npos) {
      piece += c;
    } else {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// A row's values: the row cut at every ",", empty values kept ("1,,3" has three values).
std::vector<std::string> rowValues(const std::string& row) {
  std::vector<std::string> values(1);
  for (char c : row) {
    if (c == ',') {
      values.emplace_back();
    } else {
      values.back() += c;
    }
  }
  return values;
}

void leftTrimSpaces(std::string& token) {
  std::size_t start = 0;
  while (start < token.size() && token[start] == ' ') ++start;
  token.erase(0, start);
}

std::string popBack(std::vector<std::string>& stack) {
  std::string top = stack.back();
  stack.pop_back();
  return top;
}

// ---- Tables and the catalog ----

Table tableFromSchemaLine(const std::string& line) {
  Table table;
  std::vector<std::string> pieces = splitFields(line, ",");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string columnText = pieces[i];
    if (i == 0) {
      std::size_t open = columnText.find('(');
      if (open == std::string::npos) {
        table.name = columnText;
      } else {
        table.name = columnText.substr(0, open);
        columnText = columnText.substr(open + 1);
      }
    }
    if (i + 1 == pieces.size() && !columnText.empty()) columnText.pop_back();  // the ")"
    std::vector<std::string> words = splitFields(columnText, " ");
    if (words.empty()) continue;  // a piece without a word adds no column
    table.columns.push_back(words[0]);
    table.types.push_back(words.size() > 1 ? words[1] : "");
  }
  return table;
}

// Index of the last table of the name (the one every operator reads), or -1.
long latestTable(const Catalog& catalog, const std::string& name) {
  long found = -1;
  for (std::size_t i = 0; i < catalog.tables.size(); ++i) {
    if (catalog.tables[i].name == name) found = static_cast<long>(i);
  }
  return found;
}

// Index of the first table of the name (the one the output file shows), or -1.
long firstTable(const Catalog& catalog, const std::string& name) {
  for (std::size_t i = 0; i < catalog.tables.size(); ++i) {
    if (catalog.tables[i].name == name) return static_cast<long>(i);
  }
  return -1;
}

// The source table of an operator; a name that no table bears is an error.
const Table& sourceTable(const Catalog& catalog, const std::string& name) {
  long index = latestTable(catalog, name);
  if (index < 0) throw QueryError{};
  return catalog.tables[static_cast<std::size_t>(index)];
}

// A new derived table, not yet in the catalog, named tabl_1, tabl_2, ... in call order.
Table derivedTable(Catalog& catalog) {
  Table table;
  table.name = "tabl_" + std::to_string(++catalog.derivedCount);
  return table;
}

// ---- Conditions ----

bool isConditionKeyword(const std::string& text) {
  for (const char* keyword : {"EQ", "NEQ", "LT", "LTE", "GT", "GTE", "AND", "OR", "NOT"}) {
    if (text == keyword) return true;
  }
  return false;
}

// A comparison operand: the row's value when the piece names a column, else the piece itself.
std::string operandValue(const Table& table, const std::string& row, const std::string& piece) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i] != piece) continue;
    std::vector<std::string> values = rowValues(row);
    if (i >= values.size()) throw QueryError{};  // a short row
    return values[i];
  }
  return piece;
}

std::string truthWord(bool value) {
  return value ? "true" : "false";
}

std::string evaluateKeywordCall(const std::string& keyword, const std::string& arguments,
                                const Table& table, const std::string& row) {
  if (keyword == "NOT") return truthWord(arguments == "false");
  std::vector<std::string> pieces = splitFields(arguments, ",");
  if (pieces.size() < 2) throw QueryError{};
  if (keyword == "AND") return truthWord(pieces[0] == "true" && pieces[1] == "true");
  if (keyword == "OR") return truthWord(pieces[0] == "true" || pieces[1] == "true");
  std::string left = operandValue(table, row, pieces[0]);
  std::string right = operandValue(table, row, pieces[1]);
  if (keyword == "EQ") return truthWord(left == right);
  if (keyword == "NEQ") return truthWord(left != right);
  if (keyword == "LT") return truthWord(left < right);
  if (keyword == "LTE") return truthWord(left <= right);
  if (keyword == "GT") return truthWord(left > right);
  return truthWord(left >= right);  // GTE
}

// Whether the row satisfies the condition: the same scan as the query's, without trimming.
bool conditionHolds(const Table& table, const std::string& row, const std::string& condition) {
  std::vector<std::string> operators;
  std::vector<std::string> operands;
  std::string token;
  for (char c : condition) {
    if (c == '(') {
      operators.push_back(isConditionKeyword(token) ? token : token + "(");
      token.clear();
    } else if (c == ',') {
      operands.push_back(token);
      operators.push_back(",");
      token.clear();
    } else if (c == ')') {
      if (operators.empty()) throw QueryError{};
      std::string entry = popBack(operators);
      while (entry == ",") {
        token = popBack(operands) + "," + token;
        if (operators.empty()) throw QueryError{};
        entry = popBack(operators);
      }
      if (isConditionKeyword(entry)) {
        token = evaluateKeywordCall(entry, token, table, row);
      } else {
        token = entry + token + ")";
      }
    } else {
      token += c;
    }
  }
  return token == "true";
}

// ---- Operators: each takes its argument text and gives its result's name ----

std::string productOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> names = splitFields(arguments, ",");
  if (names.size() < 2) throw QueryError{};
  const Table& a = sourceTable(catalog, names[0]);
  const Table& b = sourceTable(catalog, names[1]);
  if (b.rows.size() > 0 && a.rows.size() > catalog.productRowsLeft / b.rows.size()) {
    throw TooLarge{};
  }
  catalog.productRowsLeft -= a.rows.size() * b.rows.size();
  Table result = derivedTable(catalog);
  result.columns = a.columns;
  result.types = a.types;
  result.columns.insert(result.columns.end(), b.columns.begin(), b.columns.end());
  result.types.insert(result.types.end(), b.types.begin(), b.types.end());
  for (const std::string& rowA : a.rows) {
    for (const std::string& rowB : b.rows) result.rows.insert(rowA + "," + rowB);
  }
  catalog.tables.push_back(result);
  return result.name;
}

std::string unionOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> names = splitFields(arguments, ",");
  if (names.size() < 2) throw QueryError{};
  const Table& a = sourceTable(catalog, names[0]);
  const Table& b = sourceTable(catalog, names[1]);
  Table result = derivedTable(catalog);
  result.columns = a.columns;
  result.types = a.types;
  result.rows = a.rows;
  result.rows.insert(b.rows.begin(), b.rows.end());
  catalog.tables.push_back(result);
  return result.name;
}

std::string minusOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> names = splitFields(arguments, ",");
  if (names.size() < 2) throw QueryError{};
  const Table& a = sourceTable(catalog, names[0]);
  const Table& b = sourceTable(catalog, names[1]);
  Table result = derivedTable(catalog);
  result.columns = a.columns;
  result.types = a.types;
  for (const std::string& row : a.rows) {
    if (b.rows.count(row) == 0) result.rows.insert(row);
  }
  catalog.tables.push_back(result);
  return result.name;
}

std::string intersectOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> names = splitFields(arguments, ",");
  if (names.size() < 2) throw QueryError{};
  const Table& a = sourceTable(catalog, names[0]);
  const Table& b = sourceTable(catalog, names[1]);
  Table result = derivedTable(catalog);
  result.columns = a.columns;
  result.types = a.types;
  for (const std::string& row : a.rows) {
    if (b.rows.count(row) == 1) result.rows.insert(row);
  }
  catalog.tables.push_back(result);
  return result.name;
}

// Position of the first column of the name, or -1.
long firstColumn(const Table& table, const std::string& name) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i] == name) return static_cast<long>(i);
  }
  return -1;
}

// The natural join: A's columns, then B's columns whose names A lacks. A pair of rows makes a
// row when the values in the first column of every shared name are equal; the row is A's row
// text, then each value of B's row whose column name A lacks (values past B's columns included),
// each after a ",". A row of either table without a value for a shared column is an error.
std::string joinOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> names = splitFields(arguments, ",");
  if (names.size() < 2) throw QueryError{};
  const Table& a = sourceTable(catalog, names[0]);
  const Table& b = sourceTable(catalog, names[1]);
  Table result = derivedTable(catalog);
  result.columns = a.columns;
  result.types = a.types;
  for (std::size_t j = 0; j < b.columns.size(); ++j) {
    if (firstColumn(a, b.columns[j]) >= 0) continue;
    result.columns.push_back(b.columns[j]);
    result.types.push_back(b.types[j]);
  }
  // The shared names, each once, with where their first columns stand in A and in B.
  std::vector<std::size_t> inA, inB;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    long j = firstColumn(b, a.columns[i]);
    if (firstColumn(a, a.columns[i]) != static_cast<long>(i) || j < 0) continue;
    inA.push_back(i);
    inB.push_back(static_cast<std::size_t>(j));
  }
  for (const Table* table : {&a, &b}) {
    const std::vector<std::size_t>& positions = table == &a ? inA : inB;
    for (const std::string& row : table->rows) {
      std::vector<std::string> values = rowValues(row);
      for (std::size_t position : positions) {
        if (position >= values.size()) throw QueryError{};  // a short row
      }
    }
  }
  if (b.rows.size() > 0 && a.rows.size() > catalog.joinPairsLeft / b.rows.size()) throw TooLarge{};
  catalog.joinPairsLeft -= a.rows.size() * b.rows.size();
  std::vector<std::vector<std::string>> bValues;
  for (const std::string& rowB : b.rows) bValues.push_back(rowValues(rowB));
  for (const std::string& rowA : a.rows) {
    std::vector<std::string> valuesA = rowValues(rowA);
    for (const std::vector<std::string>& valuesB : bValues) {
      bool equal = true;
      for (std::size_t k = 0; k < inA.size(); ++k) {
        equal = equal && valuesA[inA[k]] == valuesB[inB[k]];
      }
      if (!equal) continue;
      if (catalog.productRowsLeft == 0) throw TooLarge{};
      --catalog.productRowsLeft;
      std::string row = rowA;
      for (std::size_t j = 0; j < valuesB.size(); ++j) {
        if (j < b.columns.size() && firstColumn(a, b.columns[j]) >= 0) continue;
        row += "," + valuesB[j];
      }
      result.rows.insert(row);
    }
  }
  catalog.tables.push_back(result);
  return result.name;
}

std::string projectOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> pieces = splitFields(arguments, ",");
  if (pieces.empty()) throw QueryError{};
  const Table& source = sourceTable(catalog, pieces[0]);
  Table result = derivedTable(catalog);
  // Source columns in table order, and for each the list entries that name it.
  std::vector<std::size_t> selected;
  for (std::size_t column = 0; column < source.columns.size(); ++column) {
    for (std::size_t entry = 1; entry < pieces.size(); ++entry) {
      if (source.columns[column] == pieces[entry]) selected.push_back(column);
    }
  }
  if (selected.empty()) throw QueryError{};
  // Repeated names multiply columns at every level of nested projects.
  if (source.rows.size() > catalog.valuesLeft / selected.size()) throw TooLarge{};
  catalog.valuesLeft -= source.rows.size() * selected.size();
  for (std::size_t column : selected) {
    result.columns.push_back(source.columns[column]);
    result.types.push_back(source.types[column]);
  }
  for (const std::string& row : source.rows) {
    std::vector<std::string> values = rowValues(row);
    std::string projected;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      if (selected[i] >= values.size()) throw QueryError{};  // a short row
      if (i > 0) projected += ",";
      projected += values[selected[i]];
    }
    result.rows.insert(projected);
  }
  catalog.tables.push_back(result);
  return result.name;
}

// rename(T,N(c1,c2,...)): the table T itself gets the name N and its first columns new names.
std::string renameOf(Catalog& catalog, const std::string& arguments) {
  std::vector<std::string> pieces = splitFields(arguments, ",");
  if (pieces.size() < 2) throw QueryError{};
  std::vector<std::string> head = splitFields(pieces[1], "(");
  if (head.size() < 2) throw QueryError{};
  long index = latestTable(catalog, pieces[0]);
  if (index < 0) throw QueryError{};
  Table& target = catalog.tables[static_cast<std::size_t>(index)];
  pieces[1] = head[1];
  pieces.back().pop_back();  // the ")" that closes the column list
  if (pieces.size() - 1 > target.columns.size()) throw QueryError{};
  target.name = head[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) target.columns[i - 1] = pieces[i];
  return target.name;
}

std::string selectOf(Catalog& catalog, const std::string& arguments) {
  std::size_t comma = arguments.find(',');
  std::string name = comma == std::string::npos ? arguments : arguments.substr(0, comma);
  std::string condition = comma == std::string::npos ? arguments : arguments.substr(comma + 1);
  const Table& source = sourceTable(catalog, name);
  Table result = derivedTable(catalog);
  result.columns = source.columns;
  result.types = source.types;
  for (const std::string& row : source.rows) {
    if (conditionHolds(source, row, condition)) result.rows.insert(row);
  }
  catalog.tables.push_back(result);
  return result.name;
}

// ---- The query ----

// Every operator's plain twin, by keyword, one line each.
struct ModelOperator {
  const char* keyword;
  std::string (*call)(Catalog& catalog, const std::string& arguments);
};
// clang-format off
const ModelOperator kOperators[] = {
    {"union", unionOf},
    {"minus", minusOf},
    {"intersect", intersectOf},
    {"join", joinOf},
    {"product", productOf},
    {"project", projectOf},
    {"rename", renameOf},
    {"select", selectOf},
};
// clang-format on

const ModelOperator* findOperator(const std::string& text) {
  for (const ModelOperator& entry : kOperators) {
    if (text == entry.keyword) return &entry;
  }
  return nullptr;
}

bool isOperatorName(const std::string& text) {
  return findOperator(text) != nullptr;
}

std::string callOne(Catalog& catalog, const std::string& name, const std::string& arguments) {
  return findOperator(name)->call(catalog, arguments);
}

// Runs one call and counts the rows it made against the budget of all the query's results.
std::string callOperator(Catalog& catalog, const std::string& name, const std::string& arguments) {
  std::size_t tables = catalog.tables.size();
  std::string result = callOne(catalog, name, arguments);
  if (catalog.tables.size() > tables) {
    std::size_t rows = catalog.tables.back().rows.size();
    if (rows > catalog.resultRowsLeft) throw TooLarge{};
    catalog.resultRowsLeft -= rows;
  }
  return result;
}

// One pass over the query: operator calls run as their ")" is read and their result's name
// takes their place; other calls are rebuilt as text. Gives the text left at the end.
std::string evaluateQuery(Catalog& catalog, const std::string& query) {
  std::vector<std::string> operators;
  std::vector<std::string> operands;
  std::string token;
  for (char c : query) {
    if (c == '(') {
      leftTrimSpaces(token);
      operators.push_back(isOperatorName(token) ? token : token + "(");
      token.clear();
    } else if (c == ',') {
      leftTrimSpaces(token);
      operands.push_back(token);
      operators.push_back(",");
      token.clear();
    } else if (c == ')') {
      leftTrimSpaces(token);
      if (operators.empty()) throw QueryError{};  // a ")" that closes no call
      std::string entry = popBack(operators);
      while (entry == ",") {
        token = popBack(operands) + "," + token;
        if (operators.empty()) throw QueryError{};
        entry = popBack(operators);
      }
      if (isOperatorName(entry)) {
        token = callOperator(catalog, entry, token);
      } else {
        token = entry + token + ")";
      }
    } else {
      token += c;
    }
  }
  return token;
}

// ---- The run ----

// The lines of the file: a line ends at "\n", a "\r" just before it belongs to the line end,
// and a "\n" at the very end starts no further line.
std::vector<std::string> inputLines(std::string_view file) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '\n') {
      line += file[i];
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  if (!file.empty() && file.back() != '\n') lines.push_back(line);
  return lines;
}

// The header line "name(column type,...)" and one line per row.
std::string tableText(const std::string& name, const Table& table) {
  std::string text = name + "(";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) text += ",";
    text += table.columns[i] + " " + table.types[i];
  }
  text += ")\n";
  for (const std::string& row : table.rows) text += row + "\n";
  return text;
}

}  // namespace

ModelRun runModel(std::string_view inputFile, std::size_t productRowBudget) {
  Catalog catalog;
  catalog.productRowsLeft = productRowBudget;
  catalog.joinPairsLeft = productRowBudget * 20;
  catalog.resultRowsLeft = productRowBudget * 10;
  catalog.valuesLeft = productRowBudget * 50;
  std::string echo;
  std::string query;
  int block = 0;       // empty lines read so far
  std::string header;  // the current block's lines up to its schema line
  int tableBlock = 0;  // the block whose schema line made the current table
  int blankRun = 0;    // empty lines read just before
  const std::vector<std::string> lines = inputLines(inputFile);
  for (const std::string& line : lines) {
    if (line.empty()) {
      ++block;
      header.clear();
    } else if (block == 0) {
      // A byte-order mark at the start of the file is left out of the query (not the echo).
      const std::string byteOrderMark = "\xEF\xBB\xBF";
      bool marked = &line == &lines.front() && line.starts_with(byteOrderMark);
      query += marked ? line.substr(byteOrderMark.size()) : line;
    } else if (block == tableBlock) {
      catalog.tables.back().rows.insert(line);
    } else {
      header += line;
      if (line.back() == ')') {
        tableBlock = block;
        catalog.tables.push_back(tableFromSchemaLine(header));
      }
    }
    if (!line.empty()) {
      blankRun = 0;
      echo += line + "\n";
    } else if (++blankRun == 1) {
      echo += "\n";
    }
  }
  if (blankRun == 0) echo += "\n";

  ModelRun run;
  try {
    std::string name = evaluateQuery(catalog, query);
    long last = latestTable(catalog, name);
    if (last < 0) throw QueryError{};  // an empty query too, unless a table has the empty name
    long first = firstTable(catalog, name);
    run.standardOutput = tableText(name, catalog.tables[static_cast<std::size_t>(last)]);
    run.outputFile = echo + tableText(name, catalog.tables[static_cast<std::size_t>(first)]);
    run.status = 0;
  } catch (const QueryError&) {
    run.standardOutput.clear();
    run.outputFile = echo;
    run.status = 1;
  } catch (const TooLarge&) {
    run = ModelRun{};
    run.modelled = false;
  }
  return run;
}

}  // namespace relalg
