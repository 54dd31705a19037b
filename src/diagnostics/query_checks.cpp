#include "diagnostics/query_checks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "base/split_fields.h"
#include "condition/condition_primitives.h"
#include "condition/literal_mismatch.h"
#include "diagnostics/layout_checks.h"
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

std::string header(const Table& table) {
  std::string text = table.name + "(";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    text += (i > 0 ? "," : "") + table.columns[i] + " " + table.types[i];
  return text + ")";
}

std::string column(std::size_t position) {
  return "column " + std::to_string(position + 1);
}

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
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

QueryChecks::QueryChecks(TableCatalog& catalog, const QueryTree& tree, std::string_view query,
                         Warnings& warnings, const InputNotes* notes, const InputLayout* layout,
                         const TableCatalog* inputRows)
    : catalog_(catalog),
      tree_(tree),
      query_(query),
      warnings_(warnings),
      notes_(notes),
      layout_(layout),
      inputRows_(inputRows != nullptr ? *inputRows : catalog),
      inputTables_(catalog.tableCount()) {}

class QueryChecks::CallUnderReview : public CallReview {
 public:
  CallUnderReview(QueryChecks& checks, const OperatorCall& call) : checks_(checks), call_(call) {}

  const TableCatalog& catalog() const override { return checks_.catalog_; }
  void warnAt(const std::string& message, std::size_t offset) override {
    checks_.warnAbout(message, call_, offset);
  }
  void warnAtKeyword(const std::string& message) override {
    checks_.warn(message, call_.keywordPosition);
  }
  void reviewCondition(const Table& source, const ConditionSyntax& condition,
                       TextRange at) override {
    checks_.checkCondition(call_, source, condition, at);
  }

 private:
  QueryChecks& checks_;
  const OperatorCall& call_;
};

std::string QueryChecks::describe(const Table& table) const {
  bool input = inputPlace(table) < inputTables_;
  return quotedExcerpt(header(table)) + (input ? " (an input table)" : " (made by a call)");
}

void QueryChecks::warn(const std::string& message, std::size_t position) {
  warnings_.add(message, query_, position);
}

void QueryChecks::warnAbout(const std::string& message, const OperatorCall& call,
                            std::size_t offset) {
  if (!currentMessages_.insert(message).second) return;
  // Past the warnings shown a place is never shown, and the warning is only counted.
  warn(message, warnings_.showsMore() ? call.positionOf(offset) : Warnings::kNoPosition);
}

void QueryChecks::beforeCall(const OperatorCall& call) {
  current_ = {call.keywordPosition, call.closePosition};
  currentSources_.clear();
  currentMessages_.clear();
  for (TextRange source : call.reading.sources)
    currentSources_.emplace_back(source.in(call.arguments));
  if (!warnings_.enabled()) return;
  CallUnderReview review(*this, call);
  call.info.review(review, call.parsed);
}

void QueryChecks::afterCall(const OperatorCall& call, std::string_view result) {
  const ArgumentReading& reading = call.reading;
  if (call.info.renamesSource && reading.newName) {
    TextRange source = reading.sources[0];
    std::string_view from = source.in(call.arguments);
    if (from != result) {
      std::string before(call.arguments.substr(0, source.offset));
      std::string after(call.arguments.substr(source.end()));
      std::string keyword(call.keyword());
      renames_.push_back(
          {std::string(from), std::string(result), call.keywordPosition,
           keyword + "(" + std::string(call.arguments) + ")",
           keyword + "(" + before + "select(" + std::string(from) + ",true)" + after + ")"});
    }
  }
  // The calls that were no operator calls within this one were its arguments, and it ran. They
  // closed after every pending call outside it, so they are the last ones.
  while (!pendingOther_.empty() && pendingOther_.back().position > call.keywordPosition)
    pendingOther_.pop_back();
}

// A name is kept only as far as a message shows it.
void QueryChecks::otherCall(const TextCall& call, std::string_view name) {
  if (call.place == CallPlace::kTable)
    pendingOther_.push_back({std::string(name.substr(0, kKeptNameBytes)), call.position, &call});
}

void QueryChecks::unclosedCall(const UnclosedCall& call, std::string_view name) {
  unclosed_.push_back({std::string(name.substr(0, kKeptNameBytes)), call.position, nullptr});
}

std::string QueryChecks::notOperatorMessage(const OtherCall& other) const {
  std::string_view name = other.name;
  if (name.empty())
    return "a \"(\" with no operator before it; a query is a call of one of the operators " +
           operatorList();
  std::optional<std::string> near = nearestName(name, operatorNames());
  std::string message = quotedExcerpt(name) + " is not an operator";
  // A table's schema line right after the query, with no empty line between, joins the query:
  // a call of plain text with a word, a space and another word in its arguments.
  const TextCall* call = other.call;
  if (!near && call != nullptr && !call->nameHasResult && call->plainArguments) {
    std::string inside = textOf(*call->plainArguments, [](std::size_t) { return ""; });
    std::size_t space = inside.find(' ');
    bool twoWords = space != std::string::npos && space > 0 && space + 1 < inside.size() &&
                    inside[space + 1] != ' ';
    std::string glued =
        twoWords && layout_ != nullptr ? gluedQueryLine(*layout_, query_, call->openPosition) : "";
    if (!glued.empty()) return message + "; " + glued;
    if (twoWords)
      return message + ", and " +
             quotedExcerpt(
                 query_.substr(call->position, call->closePosition + 1 - call->position)) +
             " looks like a table's schema line: an empty line must end the query before the "
             "tables";
  }
  if (near && name.find_first_not_of(' ') != std::string_view::npos &&
      name.substr(0, name.find_last_not_of(' ') + 1) == *near)
    return message + ": write " + quotedExcerpt(*near + "(") + " with no space before \"(\"";
  if (near) return message + "; did you mean " + quotedExcerpt(*near) + "?";
  return message + "; the operators are " + operatorList() +
         " (exact case, \"(\" right after the name)";
}

std::string QueryChecks::whyMissing(std::string_view name) const {
  // Quoted calls are cut only where they are too long to copy anyway.
  constexpr std::size_t kCallExcerpt = 120;
  for (auto rename = renames_.rbegin(); rename != renames_.rend(); ++rename) {
    if (rename->from != name) continue;
    return "; the call " + quotedExcerpt(rename->call, kCallExcerpt) + " at " +
           column(rename->position) + " ran first and renamed " + quotedExcerpt(name) + " to " +
           quotedExcerpt(rename->to) +
           "; to keep both, rename a copy: " + quotedExcerpt(rename->copy, kCallExcerpt) +
           " (select(T,true) copies a table)";
  }
  if (layout_ != nullptr) {
    std::string glued = gluedLineOf(*layout_, query_, name);
    if (!glued.empty()) return "; " + glued;
  }
  return nearTableName(name);
}

std::string QueryChecks::nearTableName(std::string_view name) const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i) names.push_back(catalog_.tableAt(i).name);
  return didYouMean(name, names);
}

void QueryChecks::explainError(EvaluationError& error) {
  if (current_.to == 0 || error.position != current_.from) return;
  // A call that is no operator among the failing call's arguments is the likely cause.
  for (const OtherCall& other : pendingOther_) {
    if (!current_.holds(other.position)) continue;
    error = EvaluationError(notOperatorMessage(other) + " (" + error.what() + ")", other.position);
    return;
  }
  // The first source name that names no table.
  for (const std::string& source : currentSources_) {
    if (latest(catalog_, source) != nullptr) continue;
    std::string why = whyMissing(source);
    if (!why.empty()) error = EvaluationError(error.what() + why, error.position);
    return;
  }
}

QueryChecks::Problem QueryChecks::missingResult(std::string_view result,
                                                std::size_t inputBytes) const {
  constexpr std::size_t kNone = EvaluationError::kNoPosition;
  if (query_.empty()) {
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
    if (unclosed_.size() > 1)
      message += " (" + std::to_string(unclosed_.size()) + " calls are never closed)";
    return {message + ", so the query's result " + quotedExcerpt(result) + " names no table",
            first.position};
  }
  if (!pendingOther_.empty()) {
    const OtherCall& first = pendingOther_.front();
    return {notOperatorMessage(first), first.position};
  }
  // Text after the query's last ")": the result is the last call's result and what follows it.
  const PieceList& pieces = tree_.result;
  if (pieces.size() == 2 && pieces[0].call != ArgumentPiece::kText &&
      pieces[1].call == ArgumentPiece::kText) {
    std::string_view after = pieces[1].text;
    std::size_t position = pieces[1].positions.front();
    std::string resultText = ", so the query's result " + quotedExcerpt(result) + " names no table";
    if (after.find_first_not_of(' ') == std::string_view::npos)
      return {"the query ends with " + plural(after.size(), "space") + " after its last \")\"" +
                  resultText,
              position};
    return {"text follows the query's last \")\": " + quotedExcerpt(after) + resultText, position};
  }
  return {"the query's result " + quotedExcerpt(result) + " names no table" + whyMissing(result),
          kNone};
}

void QueryChecks::checkResult(std::string_view result) {
  if (!warnings_.enabled()) return;
  for (const OtherCall& call : pendingOther_)
    warn(notOperatorMessage(call) + ", so the call is plain text", call.position);
  for (const OtherCall& call : unclosed_)
    warn(quotedExcerpt(call.name + "(") + " at " + column(call.position) +
             " is never closed, so it was not run; the query's result is " + quotedExcerpt(result),
         call.position);
  const Table* shown = catalog_.findLatestTable(result);
  const Table* filed = catalog_.findTable(result);
  if (shown == nullptr || shown == filed) return;
  std::size_t count = 0;
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i)
    count += catalog_.tableAt(i).name == result;
  warn(std::to_string(count) + " tables are named " + quotedExcerpt(result) +
           ": standard output shows the last one made, " + describe(*shown) +
           ", and the output file the first, " + describe(*filed),
       Warnings::kNoPosition);
}

void QueryChecks::checkCondition(const OperatorCall& call, const Table& source,
                                 const ConditionSyntax& syntax, TextRange condition) {
  ConditionReview review = reviewCondition(source, syntax);
  for (const ConditionNote& note : review.notes) {
    // A note on an empty condition points at the "," before it.
    std::size_t offset = condition.offset + note.at;
    warnAbout("select: " + note.message, call,
              offset < call.arguments.size() ? offset : condition.offset - 1);
  }
  if (!review.orderings.empty()) checkOrderings(source, review.orderings, call, condition.offset);
  if (!review.literals.empty()) checkLiterals(source, review.literals, call, condition.offset);
  checkIndentedLines(call, condition);
}

void QueryChecks::checkLiterals(const Table& source,
                                const std::vector<LiteralComparison>& comparisons,
                                const OperatorCall& call, std::size_t conditionOffset) {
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
  if (std::none_of(looks.begin(), looks.end(), suspect)) return;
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
    warnAbout("select: " + comparison.call + " holds for no row of " + quotedExcerpt(source.name) +
                  ", but " +
                  quotedExcerpt(source.columns[static_cast<std::size_t>(comparison.column)]) +
                  " holds " + quotedExcerpt(looks[i].value) + ", " + looks[i].meaning,
              call, conditionOffset + comparison.at);
  }
}

void QueryChecks::checkIndentedLines(const OperatorCall& call, TextRange condition) {
  if (layout_ == nullptr || condition.size == 0) return;
  // The condition's bytes stand in the query in order, from where its first byte stands.
  std::size_t from = call.positionOf(condition.offset);
  const PieceList& pieces = tree_.calls[call.index].arguments;
  const std::vector<std::size_t>& lines = layout_->queryLines;
  if (lines.size() < 2) return;
  for (auto line = std::lower_bound(lines.begin() + 1, lines.end(), from);
       line != lines.end() && *line < call.closePosition; ++line) {
    InputLayout::Line text = layout_->queryLineAt(query_, *line);
    if (text.text.front() != ' ' && text.text.front() != '\t') continue;
    // Kept, not trimmed away.
    bool kept = std::any_of(pieces.begin(), pieces.end(), [&](const ArgumentPiece& piece) {
      return std::binary_search(piece.positions.begin(), piece.positions.end(), *line);
    });
    if (!kept) continue;
    warn("select: line " + std::to_string(text.number) +
             " of the input starts with spaces or tabs, and they are part of the condition, as "
             "the query's lines are joined as they are; remove them",
         *line);
  }
}

// Input tables come first in the catalog, in input order.
std::size_t QueryChecks::inputPlace(const Table& table) const {
  std::size_t place = 0;
  while (place < inputTables_ && &catalog_.tableAt(place) != &table) ++place;
  return place;
}

void QueryChecks::visitSample(const Table& table,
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

void QueryChecks::checkOrderings(const Table& source,
                                 const std::vector<OrderingComparison>& orderings,
                                 const OperatorCall& call, std::size_t conditionOffset) {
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
  if (found == nullptr) return;
  bool leftFirst = leftValue.size() > rightValue.size();
  const std::string& longer = leftFirst ? leftValue : rightValue;
  const std::string& shorter = leftFirst ? rightValue : leftValue;
  warnAbout("select: " + found->call +
                " compares numbers as texts, and texts compare byte by byte, " +
                "so \"10\" < \"9\": in the row " + quotedExcerpt(row) + " it compares " +
                quotedExcerpt(leftValue) + " with " + quotedExcerpt(rightValue) + ", and " +
                quotedExcerpt(longer) + (compareText(longer, shorter) < 0 ? " < " : " > ") +
                quotedExcerpt(shorter) +
                "; give numbers the same number of digits to compare them as numbers",
            call, conditionOffset + found->at);
}

void checkInputTables(const TableCatalog& catalog, Warnings& warnings) {
  if (!warnings.enabled()) return;
  // Names in the order of their first table.
  std::vector<std::string> names;
  std::map<std::string, std::size_t> counts;
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    const std::string& name = catalog.tableAt(i).name;
    if (counts[name]++ == 0) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (counts[name] > 1)
      warnings.add("table " + quotedExcerpt(name) + " is defined " + std::to_string(counts[name]) +
                   " times: calls and standard output read the last one, the output file shows "
                   "the first");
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
