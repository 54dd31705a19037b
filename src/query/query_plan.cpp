#include "query/query_plan.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "base/evaluation_error.h"
#include "query/query_evaluator.h"

namespace relalg {

namespace {

// A call's result in the plan is named by a stand-in: its index between two control bytes.
constexpr char kStandInOpen = '\x01';
constexpr char kStandInClose = '\x02';

std::string standIn(std::size_t index) {
  return kStandInOpen + std::to_string(index) + kStandInClose;
}

bool holdsStandIn(std::string_view text) {
  return text.find(kStandInOpen) != std::string_view::npos;
}

// The index a text that is one stand-in and nothing else names, or npos.
std::size_t standInIndex(std::string_view text) {
  if (text.size() < 3 || text.front() != kStandInOpen || text.back() != kStandInClose)
    return std::string_view::npos;
  std::size_t index = 0;
  for (char c : text.substr(1, text.size() - 2)) {
    if (c < '0' || c > '9') return std::string_view::npos;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

std::string_view trimSpaces(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// A name a derived table may get: "tabl_" and digits.
bool looksDerived(std::string_view name) {
  constexpr std::string_view kPrefix = "tabl_";
  if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
  return std::all_of(name.begin() + kPrefix.size(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QueryPlan::QueryPlan(TableCatalog& catalog, std::string_view query, bool resultOnly) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    inputs_.push_back(&catalog.tableAt(i));
    byName[inputs_.back()->name].push_back(i);
  }
  lastRead_.assign(inputs_.size(), 0);

  // Every piece of an argument text between commas may name a table (whatever the operator
  // reads), with or without its spaces: a superset of the names the operator looks up.
  // A rename's new name is the text before "(" in a piece: the output looks its result up by it
  // and finds the first table of that name, which may be an input table.
  auto readNames = [&](std::string_view arguments, std::size_t reader, PlannedCall* call,
                       bool newNames = false) {
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = arguments.find(',', start);
      std::string_view piece = arguments.substr(start, comma - start);
      std::string_view head = piece.substr(0, piece.find('('));
      const std::string_view names[] = {piece, trimSpaces(piece), head, trimSpaces(head)};
      for (std::string_view name : std::span(names, newNames ? 4 : 2)) {
        if (holdsStandIn(name)) {
          std::size_t inner = standInIndex(name);
          if (inner == std::string_view::npos || call == nullptr) {
            markAllRead(reader);
          } else if (std::find(call->inner.begin(), call->inner.end(), inner) ==
                     call->inner.end()) {
            call->inner.push_back(inner);
          }
          continue;
        }
        if (auto found = byName.find(name); found != byName.end())
          for (std::size_t input : found->second) markRead(input, reader);
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  };

  // A query that spells a stand-in itself cannot be planned.
  bool known = query.find(kStandInOpen) == std::string_view::npos &&
               query.find(kStandInClose) == std::string_view::npos;
  std::string text;
  if (known) {
    QueryWatch watch;
    // A call that is no operator call, named with a result's name, may be one in the real run
    // (a result can be empty): the calls that follow could differ.
    watch.otherCall = [&known](std::string_view name, std::size_t, CallPlace) {
      if (holdsStandIn(name)) known = false;
    };
    try {
      text = evaluateQuery(
          query,
          [&](std::string_view keyword, std::string arguments) {
            std::size_t index = calls_.size();
            calls_.push_back({std::string(keyword), {}});
            // A renamed table may be read under its new name by anything after the rename.
            std::size_t reader = keyword == "rename" ? kAfterEveryCall : index;
            readNames(arguments, reader, &calls_.back(), keyword == "rename");
            return standIn(index);
          },
          &watch);
    } catch (const EvaluationError&) {
      // The real run stops at the same place: nothing after it reads anything.
    }
  }
  std::size_t end = kAfterEveryCall;
  readAgain_ = !resultOnly;
  if (!known) {
    markAllRead(end);
  } else if (standInIndex(text) != std::string_view::npos) {
    resultShown_ = standInIndex(text) + 1 == calls_.size();
    // The output shows the first table of the result's name, which an input table named like a
    // derived table may be.
    for (std::size_t i = 0; i < inputs_.size(); ++i)
      if (looksDerived(inputs_[i]->name)) markRead(i, end);
  } else {
    readNames(text, end, nullptr);
  }

  lastReaders_.resize(calls_.size());
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    std::size_t last = std::max(lastRead_[i], allReadUntil_);
    if (last > 0 && last <= calls_.size()) lastReaders_[last - 1].push_back(inputs_[i]);
  }
}

void QueryPlan::markRead(std::size_t input, std::size_t reader) {
  std::size_t mark = reader == kAfterEveryCall ? kAfterEveryCall : reader + 1;
  lastRead_[input] = std::max(lastRead_[input], mark);
}

void QueryPlan::markAllRead(std::size_t reader) {
  allReadUntil_ = std::max(allReadUntil_, reader == kAfterEveryCall ? kAfterEveryCall : reader + 1);
}

bool QueryPlan::readAfter(const Table& table, std::size_t index) const {
  auto found = std::find(inputs_.begin(), inputs_.end(), &table);
  if (found == inputs_.end() || readAgain_) return true;
  std::size_t last =
      std::max(lastRead_[static_cast<std::size_t>(found - inputs_.begin())], allReadUntil_);
  return last > index + 1;
}

bool QueryPlan::resultOnlyShown(std::size_t index) const {
  return resultShown_ && index + 1 == calls_.size();
}

const std::vector<Table*>& QueryPlan::lastReadBy(std::size_t index) const {
  static const std::vector<Table*> none;
  return index < lastReaders_.size() ? lastReaders_[index] : none;
}

}  // namespace relalg
