// What relalg-sql refuses to write because SQL cannot say it the way relalg means it.
//
// A refusal met while the query is scanned is placed at the failing call's keyword, like an
// evaluation error; both end the run with exit status 1 and no script.
#pragma once

#include "base/evaluation_error.h"

namespace relalg {

struct ExportRefusal : EvaluationError {
  using EvaluationError::EvaluationError;
};

}  // namespace relalg
