#include "sql/sql_command_line.h"

#include <string_view>

#include "base/quoted.h"

namespace relalg {

ParsedCommandLine parseSqlCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  bool optionsEnded = false;
  bool haveInput = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    auto fail = [&](std::string message) {
      parsed.error = std::move(message);
      return parsed;
    };
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      if (argument == "--help" || argument == "-h") {
        parsed.help = true;
        return parsed;
      }
      std::string_view option = argument.substr(0, argument.find('='));
      if (option != "--dialect" && option != "--data")
        return fail("unknown option " + quoted(argument));
      std::string_view value;
      if (option.size() < argument.size()) {
        value = argument.substr(option.size() + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return fail(std::string(option) + " needs a value");
      }
      if (option == "--dialect") {
        std::optional<Dialect> dialect = parseDialect(value);
        if (!dialect)
          return fail("unknown dialect " + quoted(value) + "; choose sqlite, duckdb or postgres");
        parsed.options.dialect = *dialect;
      } else {
        if (value.empty()) return fail("--data needs a folder");
        parsed.options.dataFolder = std::string(value);
      }
      continue;
    }
    if (haveInput)
      return fail("more than one input file: " + quoted(parsed.options.input) + " and " +
                  quoted(argument));
    parsed.options.input = std::string(argument);
    haveInput = true;
  }
  if (!haveInput) parsed.error = "no input file";
  return parsed;
}

}  // namespace relalg
