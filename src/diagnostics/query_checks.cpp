/*
 * Follows a query while it runs and turns what it records into warnings and into errors that name
 * a cause. beforeCall stores the current call's span and source names, then lets the operator's
 * own review look at the call; afterCall records renames and drops the pending non-operator calls
 * that stood inside the finished call. explainError, missingResult and checkResult read these
 * records, so they depend on the hooks having been given the calls in the order they ran. A
 * missing table is explained by an earlier rename first, then by a joined input line, then by a
 * near name.
 */
#include "diagnostics/query_checks.h"

#include <algorithm>
#include <optional>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "base/split_fields.h"
#include "diagnostics/layout_checks.h"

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

// Positions count bytes from 0 and columns from 1, so position 0 is shown as "column 1".
std::string column(std::size_t position) {
  return "column " + std::to_string(position + 1);
}

// Adds a plain "s" for every count but 1: 1 gives "1 space", 3 gives "3 spaces". A word with an
// irregular plural does not fit.
std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// The table the source name of a call reads, as the operator will look it up.
const Table* latest(const TableCatalog& catalog, std::string_view name) {
  return catalog.findLatestTable(name);
}

}  // namespace

// The table count is taken here, before any call has added a table, and from then on marks where
// the input tables end. samples_ is built from inputTables_, so that member must stay declared
// before samples_ in the class.
QueryChecks::QueryChecks(TableCatalog& catalog, const QueryTree& tree, std::string_view query,
                         Warnings& warnings, const InputNotes* notes, const InputLayout* layout,
                         const TableCatalog* inputRows)
    : catalog_(catalog),
      tree_(tree),
      query_(query),
      warnings_(warnings),
      layout_(layout),
      inputTables_(catalog.tableCount()),
      samples_(catalog, inputTables_, notes, inputRows != nullptr ? *inputRows : catalog) {}

// Hands an operator's review a narrow view of the checks: the catalog, two ways to warn and the
// condition check. It holds references only and lives for one beforeCall, so a review must not
// keep it.
class QueryChecks::CallUnderReview : public CallReview {
 public:
  CallUnderReview(QueryChecks& checks, const OperatorCall& call) : checks_(checks), call_(call) {}

  const TableCatalog& catalog() const override { return checks_.catalog_; }
  void warnAt(const std::string& message, std::size_t offset) override {
    checks_.warnAbout(message, call_, offset);
  }
  // Goes straight to warn, so unlike warnAt it does not hold back a message already given for this
  // call.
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

// inputPlace compares addresses, not names, so a table made by a call is told apart from an input
// table of the same name.
std::string QueryChecks::describe(const Table& table) const {
  bool input = samples_.inputPlace(table) < inputTables_;
  return quotedExcerpt(headerLine(table)) + (input ? " (an input table)" : " (made by a call)");
}

void QueryChecks::warn(const std::string& message, std::size_t position) {
  warnings_.add(message, query_, position);
}

void QueryChecks::warnAbout(const std::string& message, const OperatorCall& call,
                            std::size_t offset) {
  // insert reports false for a message this call already gave, so a condition that repeats the
  // same mistake warns once. beforeCall empties the set, and the next call may give the message
  // again.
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
  // What is stored above must be set even with warnings off, because explainError reads it. Only
  // the operator's review is skipped.
  if (!warnings_.enabled()) return;
  CallUnderReview review(*this, call);
  call.info.review(review, call.parsed);
}

void QueryChecks::afterCall(const OperatorCall& call, std::string_view result) {
  const ArgumentReading& reading = call.reading;
  // Only a rename can make a name vanish that an earlier table had. An operator marked
  // renamesSource must have at least one source, as the first one is read here.
  if (call.info.renamesSource && reading.newName) {
    TextRange source = reading.sources[0];
    std::string_view from = source.in(call.arguments);
    // Renaming a table to its own name takes no name away, so it explains no later error.
    if (from != result) {
      // The text around the source is kept so that the suggested call differs only there:
      // arguments "T,U" with the source "T" give "" and ",U", and the copy gets the arguments
      // "select(T,true),U".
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
  // Calls in other places, where text is expected, are not recorded. The TextCall is kept by
  // address, so it must stay alive until the last message is made.
  if (call.place == CallPlace::kTable)
    pendingOther_.push_back({std::string(name.substr(0, kKeptNameBytes)), call.position, &call});
}

// Unlike the pending calls, these entries are not removed when an operator finishes, so
// missingResult and checkResult see all of them, in the order they were reported.
void QueryChecks::unclosedCall(const UnclosedCall& call, std::string_view name) {
  unclosed_.push_back({std::string(name.substr(0, kKeptNameBytes)), call.position, nullptr});
}

// The cases run from the most specific to the most general, and the first that fits decides: no
// name at all, a schema line joined to the query, a space before "(", a near name, and last the
// full list of operators.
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
  // A name close to an operator's is taken for a misspelling, so the schema line is considered
  // only when there is no near name.
  if (!near && call != nullptr && !call->nameHasResult && call->plainArguments) {
    std::string inside = textOf(*call->plainArguments, [](std::size_t) { return ""; });
    std::size_t space = inside.find(' ');
    // Looks at the first space only: "a int" has it at 1 with "i" after it and passes, while " a
    // int", "a " and "a  int" do not.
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
  // Only trailing spaces are cut before comparing: "select " becomes "select" and gets the advice
  // about the space, while " select" goes on to the next case.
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
  // Searched from the newest, since a name can be renamed away, made again and renamed again; the
  // last rename is the one that left it missing.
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

// Reads the catalog as it stands now, so tables made by the calls that already ran are suggested
// too.
std::string QueryChecks::nearTableName(std::string_view name) const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < catalog_.tableCount(); ++i) names.push_back(catalog_.tableAt(i).name);
  return didYouMean(name, names);
}

void QueryChecks::explainError(EvaluationError& error) {
  // to is 0 until the first call begins. An error placed anywhere but at the current call's
  // keyword is left as it is, as the stored names belong to that call alone.
  if (current_.to == 0 || error.position != current_.from) return;
  // A call that is no operator among the failing call's arguments is the likely cause.
  for (const OtherCall& other : pendingOther_) {
    if (!current_.holds(other.position)) continue;
    // The new error points at the inner call and keeps the operator's own message in parentheses.
    // Only the first such call is named.
    error = EvaluationError(notOperatorMessage(other) + " (" + error.what() + ")", other.position);
    return;
  }
  // The first source name that names no table.
  for (const std::string& source : currentSources_) {
    if (latest(catalog_, source) != nullptr) continue;
    std::string why = whyMissing(source);
    if (!why.empty()) error = EvaluationError(error.what() + why, error.position);
    // Stops at the first missing source even when nothing explains it, so the error is not
    // extended with the story of a later name.
    return;
  }
}

// The order of the cases matters: an unclosed call is told before a name that is no operator, and
// text after the last ")" only when neither was recorded. A missing name is explained by
// whyMissing only when all of these fail.
QueryProblem QueryChecks::missingResult(std::string_view result, std::size_t inputBytes) const {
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
  // Exactly one call's result followed by one piece of text. Other shapes fall through to the
  // general message.
  if (pieces.size() == 2 && pieces[0].call != ArgumentPiece::kText &&
      pieces[1].call == ArgumentPiece::kText) {
    std::string_view after = pieces[1].text;
    std::size_t position = pieces[1].positions.front();
    std::string resultText = ", so the query's result " + quotedExcerpt(result) + " names no table";
    // Spaces alone are counted instead of quoted, as they are hard to see: two of them give "ends
    // with 2 spaces".
    if (after.find_first_not_of(' ') == std::string_view::npos)
      return {"the query ends with " + plural(after.size(), "space") + " after its last \")\"" +
                  resultText,
              position};
    return {"text follows the query's last \")\": " + quotedExcerpt(after) + resultText, position};
  }
  return {"the query's result " + quotedExcerpt(result) + " names no table" + whyMissing(result),
          kNone};
}

// Covers a result that does name a table although some calls did not run, so these are warnings
// and not errors.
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
  // With one table of the name both lookups give the same address, and there is nothing to tell
  // apart.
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
    // For arguments "T," the empty condition starts at 2, which is also their size, so the warning
    // goes to offset 1, the ",".
    warnAbout("select: " + note.message, call,
              offset < call.arguments.size() ? offset : condition.offset - 1);
  }
  if (!review.orderings.empty())
    if (std::optional<SampledWarning> ordering = samples_.checkOrderings(source, review.orderings))
      warnAbout(ordering->message, call, condition.offset + ordering->at);
  if (!review.literals.empty())
    for (const SampledWarning& literal : samples_.checkLiterals(source, review.literals))
      warnAbout(literal.message, call, condition.offset + literal.at);
  checkIndentedLines(call, condition);
}

void QueryChecks::checkIndentedLines(const OperatorCall& call, TextRange condition) {
  if (layout_ == nullptr || condition.size == 0) return;
  // The condition's bytes stand in the query in order, from where its first byte stands.
  std::size_t from = call.positionOf(condition.offset);
  const PieceList& pieces = tree_.calls[call.index].arguments;
  const std::vector<std::size_t>& lines = layout_->queryLines;
  // The first line is skipped below through begin() + 1, which needs at least one entry; with a
  // single line nothing was joined.
  if (lines.size() < 2) return;
  // The search is binary, so queryLines must be in ascending order. It starts at the first later
  // line at or after the condition and ends before the call's ")".
  for (auto line = std::lower_bound(lines.begin() + 1, lines.end(), from);
       line != lines.end() && *line < call.closePosition; ++line) {
    InputLayout::Line text = layout_->queryLineAt(query_, *line);
    if (text.text.front() != ' ' && text.text.front() != '\t') continue;
    // Kept, not trimmed away.
    bool kept = std::any_of(pieces.begin(), pieces.end(), [&](const ArgumentPiece& piece) {
      // A byte belongs to the arguments only if its query position is listed in one of their
      // pieces, and those positions must be sorted for this search.
      return std::binary_search(piece.positions.begin(), piece.positions.end(), *line);
    });
    if (!kept) continue;
    // Already a position in the query, not an offset into the arguments, so it goes to warn and
    // not to warnAbout.
    warn("select: line " + std::to_string(text.number) +
             " of the input starts with spaces or tabs, and they are part of the condition, as "
             "the query's lines are joined as they are; remove them",
         *line);
  }
}

}  // namespace relalg
