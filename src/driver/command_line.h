// The command line: the input and output paths, or a request for the help text or the version.
#pragma once

#include <string>

#include "run/relalg_run.h"

namespace relalg {

// Exactly two arguments name the input and the output file; any other count means
// "input1n.txt" and "output.txt" in the working directory.
RunPaths choosePaths(int argc, const char* const* argv);

enum class CommandAction { kRun, kHelp, kVersion };

// Exactly one argument "--help" or "-h" asks for the help text, "--version" for the version;
// anything else is a run.
CommandAction chooseAction(int argc, const char* const* argv);

// The text "--help" prints on standard output: the command line, the input format, the exit
// statuses and the environment variables.
std::string helpText();

// What "--version" prints.
std::string versionText();

// For a run with arguments whose count is not two: which files are read and written instead, as
// a warning, and the usage line. Empty when the count is 0 or 2.
std::string defaultFilesNote(int argc, const RunPaths& paths);

// For a run with two arguments: a warning for each that starts with "-", since it looks like an
// option but names a file (relalg q.txt --help writes a file named "--help"; "-" is a file
// named "-", not standard input or output). Empty when neither does or the names are defaults.
std::string dashNamesNote(const RunPaths& paths);

}  // namespace relalg
