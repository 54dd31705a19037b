/*
 * Warns about calls that run but probably not as meant, and names the likely cause when a call
 * fails or the result names no table. beforeCall records the call's range and sources and, with
 * warnings on, checks its arguments by the operator's form, while the catalog is still as the
 * operator will find it. Calls of unknown names and calls left open are collected in pendingOther_
 * and unclosed_, and afterCall removes those that an operator call took in. explainError,
 * missingResult and checkResult read what remains, so they rely on the hooks having run in the
 * query's order.
 */
#include "driver/query_checks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "base/split_fields.h"
#include "condition/condition_primitives.h"
#include "query/query_evaluator.h"
#include "row/row_values.h"

namespace relalg {

namespace {

std::vector<std::string_view> operatorNames() {
  std::vector<std::string_view> names;
  for (const OperatorInfo& info : operatorTable()) names.push_back(info.keyword);
  return names;
}

// "product, union, ...": every operator, for messages.
std::string operatorList() {
  std::string list;
  for (const OperatorInfo& info : operatorTable())
    list += (list.empty() ? "" : ", ") + std::string(info.keyword);
  return list;
}

std::vector<std::string> splitArguments(std::string_view arguments) {
  std::vector<std::string> pieces;
  splitFields(arguments, pieces, ",");
  return pieces;
}

// The pieces from index `from` on, put back together with commas: a, b, c, d from 2 gives "c,d".
std::string joined(const std::vector<std::string>& pieces, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < pieces.size(); ++i) text += (i > from ? "," : "") + pieces[i];
  return text;
}

// Rebuilds the schema line, such as "emp(id int,name text)". It reads a type for each column, so
// types must be at least as long as columns.
std::string header(const Table& table) {
  std::string text = table.name + "(";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    text += (i > 0 ? "," : "") + table.columns[i] + " " + table.types[i];
  return text + ")";
}

// A clause without punctuation before it; the caller adds the "; " in front.
std::string columnList(const Table& table) {
  if (table.columns.empty()) return "it has no columns";
  std::string list = "its columns are ";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    list += (i > 0 ? ", " : "") + quotedExcerpt(table.columns[i]);
  return list;
}

// Column here means a place in the query's text, counted from 1 for the reader: byte 0 is "column
// 1".
std::string column(std::size_t position) {
  return "column " + std::to_string(position + 1);
}

// Only adds an "s", so it suits words with a regular plural.
std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

bool isSeparator(char c) {
  return c == '(' || c == ',' || c == ')';
}

// The table the source name of a call reads, as the operator will look it up.
const Table* latest(const TableCatalog& catalog, std::string_view name) {
  return catalog.findLatestTable(name);
}

// Calls visit(row) for the lines of `text`, each ending in "\n", until it returns true or
// `limit` lines were visited.
template <typename Visit>
void visitLines(const char* begin, const char* end, std::size_t& limit, Visit&& visit) {
  while (begin < end && limit > 0) {
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    // A last piece without "\n" is not visited, since it could be a row cut short.
    if (feed == nullptr) return;
    --limit;
    if (visit(std::string_view(begin, feed - begin))) {
      // `limit` is the caller's own variable; zero also tells the caller that no more lines are
      // wanted.
      limit = 0;
      return;
    }
    begin = feed + 1;
  }
}

}  // namespace

// Must be built before the first call is evaluated: the tables in the catalog at this moment count
// as the input tables, and those added later as made by calls.
QueryChecks::QueryChecks(TableCatalog& catalog, std::string_view query, Warnings& warnings,
                         const InputNotes* notes)
    : catalog_(catalog),
      query_(query),
      warnings_(warnings),
      notes_(notes),
      inputTables_(catalog.tableCount()) {}

std::string QueryChecks::describe(const Table& table) const {
  bool input = false;
  // Compares addresses, not names, because a call's table can bear the name of an input table.
  for (std::size_t i = 0; i < inputTables_ && !input; ++i) input = &catalog_.tableAt(i) == &table;
  return quotedExcerpt(header(table)) + (input ? " (an input table)" : " (made by a call)");
}

void QueryChecks::warn(const std::string& message, std::size_t position) {
  warnings_.add(message, query_, position);
}

// Finds `text` as a whole argument within the span, to place the caret. For "em" in
// "project(emp,em)" the match at 8 is passed over because "p" follows it; the one at 12 has ","
// before and ")" after, so 12 is returned.
std::size_t QueryChecks::locate(std::string_view text, Span span) const {
  // Past the warnings shown, a place is never shown, and finding it could take long.
  if (!warnings_.showsMore()) return Warnings::kNoPosition;
  if (text.empty()) return span.from;
  // span.to is the place of the closing ")", so one more byte is included, but not past the query.
  std::size_t end = std::min(span.to + 1, query_.size());
  for (std::size_t at = query_.find(text, span.from); at != std::string_view::npos && at < end;
       at = query_.find(text, at + 1)) {
    std::size_t after = at + text.size();
    if (after < query_.size() && !isSeparator(query_[after])) continue;
    // Steps back over spaces, so that "name" in "(emp, name)" still counts as a whole argument.
    std::size_t before = at;
    while (before > 0 && query_[before - 1] == ' ') --before;
    if (before > 0 && isSeparator(query_[before - 1])) return at;
  }
  // Next best is a match inside a longer argument, and failing that the start of the call, so a
  // place is still given.
  std::size_t plain = query_.find(text, span.from);
  return plain != std::string_view::npos && plain < end ? plain : span.from;
}

void QueryChecks::beforeCall(const OperatorCall& call) {
  current_ = {call.keywordPosition, call.closePosition};
  currentSources_.clear();
  for (TextRange source : call.reading.sources)
    currentSources_.emplace_back(source.in(call.arguments));
  // The lines above run even without warnings, because explainError needs the range and the
  // sources of the call.
  if (!warnings_.enabled()) return;
  std::vector<std::string> pieces = splitArguments(call.arguments);
  const OperatorInfo* info = &call.info;
  switch (info->form) {
    case ArgumentForm::kTableAndColumns:
      checkProject(pieces, current_);
      break;
    case ArgumentForm::kTwoTables:
      checkPair(*info, pieces, current_);
      break;
    case ArgumentForm::kTableAndName:
      checkRename(pieces, current_);
      break;
    case ArgumentForm::kTableAndCondition:
      // Gets the unsplit text, because a condition such as EQ(dept,sales) has commas of its own.
      checkSelect(call.arguments, current_);
      break;
  }
}

// With calls pending at 3 and 20, the end of an operator call at 10 removes only the one at 20.
void QueryChecks::afterCall(const OperatorCall& call, std::string_view) {
  // The calls that were no operator calls within this one were its arguments, and it ran. They
  // closed after every pending call outside it, so they are the last ones.
  while (!pendingOther_.empty() && pendingOther_.back().position > call.keywordPosition)
    pendingOther_.pop_back();
}

// A name is kept only as far as a message shows it: the text before a "(" can be as long as the
// query, and copying it whole for every call would make a long query quadratic.
QueryChecks::OtherCall QueryChecks::keep(std::string_view name, std::size_t position) {
  // The full length is kept beside the shortened name, since notOperatorMessage needs it to find
  // the "(" in the query.
  return {std::string(name.substr(0, kKeptNameBytes)), name.size(), position};
}

void QueryChecks::otherCall(std::string_view name, std::size_t position, CallPlace place) {
  // Calls at other places are dropped here, so no later error or warning speaks of them.
  if (place == CallPlace::kTable) pendingOther_.push_back(keep(name, position));
}

void QueryChecks::unclosedCall(std::string_view name, std::size_t position) {
  unclosed_.push_back(keep(name, position));
}

// Tries the explanations in turn: no name at all, a schema line that joined the query, a known
// name with spaces before the "(", a similar name, and last the list of operators.
std::string QueryChecks::notOperatorMessage(const OtherCall& call) const {
  std::string_view name = call.name;
  if (name.empty())
    return "a \"(\" with no operator before it; a query is a call of one of the operators " +
           operatorList();
  std::optional<std::string> near = nearestName(name, operatorNames());
  std::string message = quotedExcerpt(name) + " is not an operator";
  // A table's schema line right after the query, with no empty line between, joins the query.
  std::size_t open = call.position + call.nameSize;
  std::size_t close = query_.find(')', open);
  if (!near && open < query_.size() && query_[open] == '(' && close != std::string_view::npos) {
    // For "emp(id int,name text)" the inside is "id int,name text": its first space, at 2, stands
    // between two words and there is no inner "(", so it reads as a schema line. "foo(a,b)" has no
    // space and does not.
    std::string_view inside = query_.substr(open + 1, close - open - 1);
    std::size_t space = inside.find(' ');
    if (space != std::string_view::npos && space > 0 && space + 1 < inside.size() &&
        inside[space + 1] != ' ' && inside.find('(') == std::string_view::npos)
      return message + ", and " +
             quotedExcerpt(query_.substr(call.position, close + 1 - call.position)) +
             " looks like a table's schema line: an empty line must end the query before the "
             "tables";
  }
  // "select " without its trailing space equals the near name, so the space is the mistake and not
  // the spelling.
  if (near && name.find_first_not_of(' ') != std::string_view::npos &&
      name.substr(0, name.find_last_not_of(' ') + 1) == *near)
    return message + ": write " + quotedExcerpt(*near + "(") + " with no space before \"(\"";
  if (near) return message + "; did you mean " + quotedExcerpt(*near) + "?";
  return message + "; the operators are " + operatorList() +
         " (exact case, \"(\" right after the name)";
}

// Looks through the tables made by calls as well as those of the input, since a later call may
// name either.
std::string QueryChecks::nearTableName(std::string_view name) const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i) names.push_back(catalog_.tableAt(i).name);
  return didYouMean(name, names);
}

void QueryChecks::explainError(EvaluationError& error) {
  // The notes describe only the call begun last. An error at another place is left as it is, and
  // so is one raised before a call has begun, when the closing position is 0.
  if (current_.to == 0 || error.position != current_.from) return;
  // A call that is no operator among the failing call's arguments is the likely cause.
  for (const OtherCall& other : pendingOther_) {
    if (!current_.holds(other.position)) continue;
    // The error moves to the inner call, and its former text stays in parentheses behind the new
    // one.
    error = EvaluationError(notOperatorMessage(other) + " (" + error.what() + ")", other.position);
    return;
  }
  // A source name that names no table but is close to one.
  const std::vector<std::string>& pieces = currentSources_;
  // Only the first source that names no table is considered; if no name is close to it, the error
  // stays unchanged.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (latest(catalog_, pieces[i]) != nullptr) continue;
    std::string near = nearTableName(pieces[i]);
    if (!near.empty()) error = EvaluationError(error.what() + near, error.position);
    return;
  }
}

// Returns the first cause that fits, in this order: an empty query, a call left open, a call of
// something that is no operator, text after the last ")". If none fits, it says only that the name
// is unknown, with a similar table name if there is one.
QueryChecks::Problem QueryChecks::missingResult(std::string_view result,
                                                std::size_t inputBytes) const {
  constexpr std::size_t kNone = EvaluationError::kNoPosition;
  if (query_.empty()) {
    // The byte count tells an empty file from one whose first line is empty.
    if (inputBytes == 0) return {"the query is empty: the input file is empty", kNone};
    return {
        "the query is empty: the first line must hold the query, and the input's first line "
        "is empty",
        kNone};
  }
  if (!unclosed_.empty()) {
    const OtherCall& first = unclosed_.front();
    std::string message =
        quotedExcerpt(first.name + "(") + " at " + column(first.position) + " is never closed";
    // The number includes the call named at the start of the message.
    if (unclosed_.size() > 1)
      message += " (" + std::to_string(unclosed_.size()) + " calls are never closed)";
    return {message + ", so the query's result " + quotedExcerpt(result) + " names no table",
            first.position};
  }
  // Calls that an operator call took in are gone by now, so the first one left was not used by any
  // call that ran.
  if (!pendingOther_.empty()) {
    const OtherCall& first = pendingOther_.front();
    return {notOperatorMessage(first), first.position};
  }
  std::size_t lastClose = query_.rfind(')');
  // For "project(emp,id)" followed by two spaces, the last ")" is at 14 and the size is 17, so the
  // message says "2 spaces" and points at 15.
  if (lastClose != std::string_view::npos && lastClose + 1 < query_.size()) {
    std::string_view after = query_.substr(lastClose + 1);
    std::string resultText = ", so the query's result " + quotedExcerpt(result) + " names no table";
    if (after.find_first_not_of(' ') == std::string_view::npos)
      return {"the query ends with " + plural(after.size(), "space") + " after its last \")\"" +
                  resultText,
              lastClose + 1};
    // Trailing text with a comma in it gets the general answer below instead.
    if (after.find(',') == std::string_view::npos)
      return {"text follows the query's last \")\": " + quotedExcerpt(after) + resultText,
              lastClose + 1};
  }
  return {"the query's result " + quotedExcerpt(result) + " names no table" + nearTableName(result),
          kNone};
}

void QueryChecks::checkResult(std::string_view result) {
  if (!warnings_.enabled()) return;
  // The result does name a table here, so these calls are warnings; missingResult reports the same
  // lists as errors.
  for (const OtherCall& call : pendingOther_)
    warn(notOperatorMessage(call) + ", so the call is plain text", call.position);
  for (const OtherCall& call : unclosed_)
    warn(quotedExcerpt(call.name + "(") + " at " + column(call.position) +
             " is never closed, so it was not run; the query's result is " + quotedExcerpt(result),
         call.position);
  const Table* shown = catalog_.findLatestTable(result);
  const Table* filed = catalog_.findTable(result);
  // One and the same table under both lookups means that both outputs agree. With tables of this
  // name at places 0 and 3, standard output shows the one at 3 and the output file the one at 0,
  // and the count is 2.
  if (shown == nullptr || shown == filed) return;
  std::size_t count = 0;
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i)
    count += catalog_.tableAt(i).name == result;
  warn(std::to_string(count) + " tables are named " + quotedExcerpt(result) +
           ": standard output shows the last one made, " + describe(*shown) +
           ", and the output file the first, " + describe(*filed),
       Warnings::kNoPosition);
}

// The first piece is the source table and the others are column names. An unknown source is left
// to the call itself.
void QueryChecks::checkProject(const std::vector<std::string>& pieces, Span span) {
  if (pieces.empty()) return;
  const Table* source = latest(catalog_, pieces[0]);
  if (source == nullptr) return;
  // Gathered before any warning is given, because the test below needs the total: project(emp,x,y)
  // with neither a column has 2 unknown entries + 1 source = 3 pieces, and nothing is said here.
  std::vector<std::size_t> unknown;
  for (std::size_t i = 1; i < pieces.size(); ++i)
    if (source->columnIndex(pieces[i]) < 0) unknown.push_back(i);
  // With no entry that names a column, the project fails and says so itself.
  if (unknown.size() + 1 == pieces.size()) return;
  for (std::size_t i : unknown) {
    // A similar column name is suggested if there is one; otherwise the table's columns are
    // listed.
    std::string near = didYouMean(pieces[i], source->columns);
    warn("project: " + quotedExcerpt(pieces[i]) + " names no column of " +
             quotedExcerpt(source->name) + ", so it is left out" +
             (near.empty() ? "; " + columnList(*source) : near),
         locate(pieces[i], span));
  }
}

void QueryChecks::checkPair(const OperatorInfo& info, const std::vector<std::string>& pieces,
                            Span span) {
  // Does not return, as the first two tables are still worth checking. union(a,b,c,d) gives one
  // warning about "c,d", placed at c.
  if (pieces.size() > 2)
    warn(std::string(info.keyword) + " takes two tables; " + quotedExcerpt(joined(pieces, 2)) +
             " is ignored",
         locate(pieces[2], span));
  if (pieces.size() < 2) return;
  const Table* first = latest(catalog_, pieces[0]);
  const Table* second = latest(catalog_, pieces[1]);
  if (first == nullptr || second == nullptr) return;
  if (info.keyword == "join") {
    // One shared column name is enough for the join to be taken as meant.
    for (const std::string& column : second->columns)
      if (first->columnIndex(column) >= 0) return;
    warn("join of " + quotedExcerpt(pieces[0]) + " and " + quotedExcerpt(pieces[1]) +
             ": no column name is shared, so every pair of rows is kept, as in product",
         span.from);
    return;
  }
  // Only the number of columns counts: two tables of 2 columns with different names pass in
  // silence, while 2 against 3 is reported.
  if (!info.sameColumns || first->columns.size() == second->columns.size()) return;
  std::string sizes = quotedExcerpt(pieces[0]) + " (" + plural(first->columns.size(), "column") +
                      ") and " + quotedExcerpt(pieces[1]) + " (" +
                      plural(second->columns.size(), "column") + ")";
  if (info.keyword == "union")
    warn("union of tables of different widths, " + sizes + ": rows of both shapes come out " +
             "under the columns of " + quotedExcerpt(pieces[0]),
         span.from);
  else
    warn(std::string(info.keyword) + " of tables of different widths, " + sizes +
             ": rows are compared as whole texts, whatever the columns",
         span.from);
}

// Warns when the new name is already taken, because which table later calls read then depends on
// the order of the two in the catalog.
void QueryChecks::checkRename(const std::vector<std::string>& pieces, Span span) {
  if (pieces.size() < 2) return;
  // The arguments were split at commas, so rename(emp,staff(id,name)) has "staff(id" as its second
  // piece; cutting that at "(" leaves the new name, "staff", in head[0].
  std::vector<std::string> head;
  splitFields(pieces[1], head, "(");
  if (pieces[1].find('(') == std::string::npos || head.size() < 2) return;
  const Table* target = latest(catalog_, pieces[0]);
  const Table* existing = latest(catalog_, head[0]);
  // Giving a table the name it already has is no clash.
  if (target == nullptr || existing == nullptr || existing == target) return;
  // Lookups take the table made last under a name; a rename keeps the table's place.
  bool targetIsNewer = false;
  // The later of the two sets the flag last: with the target at 1 and the existing table at 4 it
  // ends false. Comparing with one table is enough, as `existing` is the latest of its name.
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i) {
    if (&catalog_.tableAt(i) == target) targetIsNewer = true;
    if (&catalog_.tableAt(i) == existing) targetIsNewer = false;
  }
  std::string message = "rename: a table named " + quotedExcerpt(head[0]) + " exists already; ";
  if (targetIsNewer)
    message +=
        "from here on, calls read the renamed " + quotedExcerpt(pieces[0]) + " under that name";
  else
    message += "it was made after " + quotedExcerpt(pieces[0]) +
               ", so later calls and standard output still read it, not the renamed table";
  warn(message, locate(pieces[1].substr(0, pieces[1].find('(')), span));
}

void QueryChecks::checkSelect(std::string_view arguments, Span span) {
  // Only the first comma splits: "emp,EQ(dept,sales)" gives the table "emp" and the condition
  // "EQ(dept,sales)".
  std::size_t comma = arguments.find(',');
  if (comma == std::string_view::npos) {
    warn("select has no condition: it takes select(T,condition), and the whole text " +
             quotedExcerpt(arguments) + " is also taken as its condition, which holds for no row",
         span.from);
    return;
  }
  const Table* source = latest(catalog_, arguments.substr(0, comma));
  if (source == nullptr) return;
  ConditionReview review = reviewCondition(*source, arguments.substr(comma + 1));
  for (const ConditionNote& note : review.notes)
    warn("select: " + note.message, locate(note.about, span));
  // Looking for an example means reading rows, so it is done only when the condition has an
  // ordering comparison.
  if (!review.orderings.empty()) checkOrderings(*source, review.orderings, span);
}

void QueryChecks::visitSample(const Table& table,
                              const std::function<bool(std::string_view)>& visit) const {
  // The bound keeps the cost of the check the same however large the table is.
  std::size_t limit = kOrderingSampleRows;
  // An input table: the copy of its first lines.
  if (notes_ != nullptr) {
    for (const InputNotes::RowSample& sample : notes_->samples) {
      // Matched by address, as several tables can share a name. A sample that is found ends the
      // search, even when it yields no row.
      if (sample.table != &table) continue;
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

// Looks in the sample for a row where an ordering compares two numbers of different length, and
// warns with the first one found, so a select gives at most one such warning.
void QueryChecks::checkOrderings(const Table& source,
                                 const std::vector<OrderingComparison>& orderings, Span span) {
  // Values a comparison reads: the row's value of a column, or the literal.
  std::size_t needed = 0;
  // One more than the highest column read: comparing column 2 with a literal, whose column is
  // negative, needs 3 values. Cutting off the rest of each row is not needed.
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
        // A row can hold fewer values than the table has columns; a comparison that would read a
        // lacking value is skipped for that row.
        if (static_cast<std::size_t>(column) >= count) return std::nullopt;
        return values[column];
      };
      std::optional<std::string_view> left = value(ordering.leftColumn, ordering.leftText);
      std::optional<std::string_view> right = value(ordering.rightColumn, ordering.rightText);
      // Digit strings of equal length sort the same as texts and as numbers, so "10" with "25" is
      // passed over and "10" with "9" is taken.
      if (!left || !right || !isDigitString(*left) || !isDigitString(*right) ||
          left->size() == right->size())
        continue;
      found = &ordering;
      // The row and both values are copied, because the views are meant only for this visit and
      // the message is built after it.
      row = text;
      leftValue = *left;
      rightValue = *right;
      return true;
    }
    return false;
  });
  if (found == nullptr) return;
  // The longer value is named first. For "10" and "9" the message ends in "10" < "9"; for "95" and
  // "9" it shows ">", as the row is reported even where the text order happens to agree with the
  // numbers.
  bool leftFirst = leftValue.size() > rightValue.size();
  const std::string& longer = leftFirst ? leftValue : rightValue;
  const std::string& shorter = leftFirst ? rightValue : leftValue;
  warn("select: " + found->call + " compares numbers as texts, and texts compare byte by byte, " +
           "so \"10\" < \"9\": in the row " + quotedExcerpt(row) + " it compares " +
           quotedExcerpt(leftValue) + " with " + quotedExcerpt(rightValue) + ", and " +
           quotedExcerpt(longer) + (compareText(longer, shorter) < 0 ? " < " : " > ") +
           quotedExcerpt(shorter) +
           "; give numbers the same number of digits to compare them as numbers",
       locate(found->call.substr(0, found->call.find('(') + 1), span));
}

void checkInputTables(const TableCatalog& catalog, Warnings& warnings) {
  if (!warnings.enabled()) return;
  // Names in the order of their first table.
  std::vector<std::string> names;
  std::map<std::string, std::size_t> counts;
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    const std::string& name = catalog.tableAt(i).name;
    // Only the first table of a name adds it to the list, so a name defined three times is
    // reported once, with the count 3.
    if (counts[name]++ == 0) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (counts[name] > 1)
      warnings.add("table " + quotedExcerpt(name) + " is defined " + std::to_string(counts[name]) +
                   " times: calls and standard output read the last one, the output file shows "
                   "the first");
    // The size test demands something after the 5 bytes of "tabl_", since all_of holds for an
    // empty range: "tabl_7" matches, while "tabl_" and "tabl_7a" do not.
    bool derivedLike =
        name.size() > 5 && name.starts_with("tabl_") &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (derivedLike)
      warnings.add("input table " + quotedExcerpt(name) +
                   " is named like the tables calls make (\"tabl_1\", \"tabl_2\", ...): once a "
                   "call makes " +
                   quotedExcerpt(name) + ", later calls read that one instead");
  }
}

}  // namespace relalg
