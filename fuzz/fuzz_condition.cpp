// A select condition against a small table: the fuzz input is the condition text. The prepared
// program and the plain per-row pass must agree on every row, answer and error alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/evaluation_error.h"
#include "catalog/table.h"
#include "condition/condition_evaluator.h"

using namespace relalg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Table table = Table::fromSchemaLine("R(a int,b text,true int,a int)");
  static const std::string_view rows[] = {"1,1,x,2", "x,y,true,false",       "", "1,,3",
                                          "a,b",     "10,9,false,true,extra"};
  std::string_view condition(reinterpret_cast<const char*>(data), size);
  ConditionProgram program(table, condition);
  std::string error;
  for (std::string_view row : rows) {
    ConditionResult answer = program.evaluate(row, error);
    ConditionResult expected;
    std::string expectedError;
    try {
      expected = evaluateCondition(table, row, condition) ? ConditionResult::kTrue
                                                          : ConditionResult::kFalse;
    } catch (const EvaluationError& failure) {
      expected = ConditionResult::kError;
      expectedError = failure.what();
    }
    if (answer != expected) __builtin_trap();
    if (answer == ConditionResult::kError && error != expectedError) __builtin_trap();
  }
  return 0;
}
