// Runs a program as a child process, its standard input, output and error in files, and waits
// for it.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_folder.h"
#include "sql/case_check.h"

namespace relalg {

// `arguments` starts with the program; `stdinPath` empty means /dev/null. Status 128 + n for a
// death by signal n, 127 when the program cannot be started.
inline ProgramRun runProgram(const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, const std::string& stdinPath = "",
                             const std::string& stdoutPath = "") {
  std::filesystem::path out =
      stdoutPath.empty() ? folder / "child-stdout" : std::filesystem::path(stdoutPath);
  std::filesystem::path err = folder / "child-stderr";
  pid_t child = fork();
  if (child == 0) {
    int in = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (stdoutPath.empty()) run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

}  // namespace relalg
