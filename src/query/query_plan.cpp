#include "query/query_plan.h"

#include <algorithm>

#include "catalog/derived_name.h"
#include "operators/argument_reading.h"

namespace relalg {

namespace {

// Each result stands in the text as one byte: the readings cut only at ",", "(" and ")", and a
// range is matched to the pieces it covers by its offsets, never by its bytes.
constexpr std::string_view kResultByte = "\x01";

std::string_view resultByte(std::size_t) {
  return kResultByte;
}

}  // namespace

QueryPlan::QueryPlan(TableCatalog& catalog, const QueryTree& tree) {
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) inputs_.push_back(&catalog.tableAt(i));
  lastRead_.assign(inputs_.size(), 0);
  // A tree the evaluation refuses part of stops the run where it refuses it: the plan need not
  // follow it, only keep every table.
  bool refused = std::any_of(tree.textCalls.begin(), tree.textCalls.end(),
                             [](const TextCall& call) { return call.nameHasResult; });
  if (refused) markAllRead(kAfterEveryCall);

  for (std::size_t index = 0; index < tree.calls.size(); ++index) {
    const QueryCall& call = tree.calls[index];
    std::string text = textOf(call.arguments, resultByte);
    ArgumentReading reading = readArguments(call.info->form, text);
    std::size_t reader = call.info->renamesSource ? kAfterEveryCall : index;
    for (TextRange source : reading.sources) markRange(call.arguments, text, source, reader);
    if (reading.newName) markRange(call.arguments, text, *reading.newName, reader);
  }

  // The output shows the first table of the result's name.
  const PieceList& result = tree.result;
  if (result.size() == 1 && result[0].call != ArgumentPiece::kText) {
    shownCall_ = result[0].call;
    // A derived name may be an input table's too.
    for (Table* input : inputs_)
      if (isDerivedTableName(input->name)) markRead(input->name, kAfterEveryCall);
  } else {
    std::string text = textOf(result, resultByte);
    markRange(result, text, TextRange{0, text.size()}, kAfterEveryCall);
  }

  lastReaders_.resize(tree.calls.size());
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    std::size_t last = std::max(lastRead_[i], allReadUntil_);
    if (last > 0 && last <= tree.calls.size()) lastReaders_[last - 1].push_back(inputs_[i]);
  }
}

void QueryPlan::markRange(const PieceList& pieces, std::string_view text, TextRange range,
                          std::size_t reader) {
  // The pieces the range covers: text alone names a table; one result alone is an inner call's
  // table, which is no input table unless a rename made it so (marked at the rename).
  std::size_t start = 0;
  bool anyText = false;
  std::size_t results = 0;
  for (const ArgumentPiece& piece : pieces) {
    std::size_t size = piece.call == ArgumentPiece::kText ? piece.text.size() : kResultByte.size();
    bool covered = start < range.end() && range.offset < start + size;
    if (covered && piece.call == ArgumentPiece::kText) anyText = true;
    if (covered && piece.call != ArgumentPiece::kText) ++results;
    start += size;
  }
  if (results == 0) {
    markRead(range.in(text), reader);
  } else if (anyText || results > 1) {
    markAllRead(reader);
  }
}

void QueryPlan::markRead(std::string_view name, std::size_t reader) {
  std::size_t mark = reader == kAfterEveryCall ? kAfterEveryCall : reader + 1;
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i]->name == name) lastRead_[i] = std::max(lastRead_[i], mark);
}

void QueryPlan::markAllRead(std::size_t reader) {
  allReadUntil_ = std::max(allReadUntil_, reader == kAfterEveryCall ? kAfterEveryCall : reader + 1);
}

bool QueryPlan::resultOnlyShown(std::size_t index) const {
  return index == shownCall_ && index + 1 == lastReaders_.size();
}

const std::vector<Table*>& QueryPlan::lastReadBy(std::size_t index) const {
  static const std::vector<Table*> none;
  return index < lastReaders_.size() ? lastReaders_[index] : none;
}

}  // namespace relalg
