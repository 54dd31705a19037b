/*
 * Reads the arguments of relalg-sql from left to right into options, a help flag or an error
 * message. The first problem or a help option ends the scan at once, so later arguments are not
 * looked at.
 */
#include "sql/sql_command_line.h"

#include <optional>
#include <string_view>

#include "base/option_value.h"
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
    // A lone "-" is too short to be an option and is taken as the input name, as is an argument
    // starting with "-" after "--".
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      if (argument == "--help" || argument == "-h") {
        parsed.help = true;
        return parsed;
      }
      std::string_view option = optionName(argument);
      if (option != "--dialect" && option != "--data")
        return fail("unknown option " + quoted(argument));
      std::optional<std::string_view> given = optionValue(argc, argv, i);
      if (!given) return fail(std::string(option) + " needs a value");
      std::string_view value = *given;
      if (option == "--dialect") {
        std::optional<Dialect> dialect = parseDialect(value);
        if (!dialect)
          return fail("unknown dialect " + quoted(value) + "; choose sqlite, duckdb or postgres");
        // A repeated option is no error: the last value given wins.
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
  // Help has already returned by now, so it needs no input file.
  if (!haveInput) parsed.error = "no input file";
  return parsed;
}

}  // namespace relalg
