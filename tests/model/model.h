// A plain model of one run of relalg, for checking the engine against: the simplest evaluation
// of the language that can be read in one sitting, with no thread, no index and no special case
// for speed.
//
// It covers the run `relalg INPUT OUTPUT` with an input file that exists and can be read and an
// output path of its own: given the bytes of the input file, it gives what the run writes to
// standard output, what the output file then holds, and the exit status. A query error (status
// 1) leaves standard output empty and the output file holding the echo of the input only. All
// query errors look alike here (standard error is not modelled). A product or join too large for
// memory is not modelled either: past a budget of their rows the model gives up instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relalg {

struct ModelRun {
  bool modelled = true;  // false when the products and joins went past the budget
  std::string standardOutput;
  std::string outputFile;
  int status = 0;  // 0 success, 1 the query cannot be evaluated
};

ModelRun runModel(std::string_view inputFile, std::size_t productRowBudget = 1000000);

}  // namespace relalg
