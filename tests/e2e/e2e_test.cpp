// Runs the program on every fixture folder under tests/e2e/cases/ and compares what it does, byte
// for byte, with what the folder expects. One test per folder, named after it.
//
// A folder holds:
//   input.txt        the input file, placed where the program reads it: the first argument when
//                    there are exactly two, else input1n.txt; when absent, no input is placed
//   args             optional: the arguments, one per line (an empty file means none);
//                    default "in.txt out.txt"
//   expected_stdout  the exact standard output
//   expected_output  optional: the exact output file; when absent, the run must not create it,
//                    and an output file placed beforehand (through extra/) must stay as it was
//   expected_status  optional: the exit status (default 0)
//   expected_stderr  optional: lines standard error must hold. A line that starts with a space
//                    (the query text and the caret under a diagnostic) must be a whole line of
//                    standard error, so the caret's column counts; any other line must occur
//                    somewhere in it. Empty lines are ignored. Every line of standard error that
//                    starts with "relalg: " (an error or a warning) must hold one of the expected
//                    lines that start so: no diagnostic goes unexpected.
//   env              optional: "NAME=value" lines, set for the run. The run's environment is the
//                    test's without any RELALG_ variable, plus these.
//   links            optional: "symlink NAME TARGET" or "hardlink NAME TARGET", one a line
//   input_mode       optional: octal permission bits set on the input file; the case is skipped
//                    when the file stays readable (as it does for root)
//   extra/           optional: files copied into the run folder beforehand
//   note             one line saying what the case checks
//
// Each case runs in a fresh temporary folder with standard input from /dev/null and is stopped
// after 10 seconds. Every file present before the run, other than an output file the case
// expects, must be unchanged after it, and no other file may appear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "e2e/run_folder.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

const fs::path kCasesRoot = fs::path(RELALG_TEST_DATA) / "e2e" / "cases";
constexpr auto kTimeout = std::chrono::seconds(10);

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The lines of a text; a line feed at the very end starts no further line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
    if (start == text.size()) break;
  }
  return lines;
}

// A short excerpt of text around a byte, with control bytes escaped, for failure messages.
std::string excerpt(const std::string& text, std::size_t at) {
  std::size_t from = at > 10 ? at - 10 : 0;
  std::string shown;
  for (char c : text.substr(from, 40)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte >= 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return "\"" + shown + "\"";
}

std::string describeDifference(const std::string& expected, const std::string& got) {
  std::size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  return "first difference at byte " + std::to_string(at) + ": expected " + excerpt(expected, at) +
         ", got " + excerpt(got, at);
}

// Every non-directory entry under root (symbolic links included, not followed into folders),
// as paths relative to root.
std::set<std::string> listFiles(const fs::path& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    std::error_code error;
    if (!entry.is_directory(error))
      files.insert(entry.path().lexically_relative(root).generic_string());
  }
  return files;
}

// The content of every regular file under root (links followed), by relative path.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> contents;
  for (const std::string& relative : listFiles(root)) {
    std::error_code error;
    if (fs::is_regular_file(root / relative, error)) contents[relative] = readFile(root / relative);
  }
  return contents;
}

struct RunResult {
  bool timedOut = false;
  int waitStatus = 0;
  std::string standardOutput;
  std::string standardError;
};

// The test's environment without the RELALG_ variables, with `extra` ("NAME=value") added.
std::vector<std::string> runEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "RELALG_", 7) != 0) variables.emplace_back(*variable);
  variables.insert(variables.end(), extra.begin(), extra.end());
  return variables;
}

// Runs the program in `folder` with stdin from /dev/null, collecting stdout and stderr.
RunResult runProgram(const fs::path& folder, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = runEnvironment({})) {
  std::string binary = RELALG_BINARY;
  std::vector<char*> argv;
  argv.push_back(binary.data());
  std::vector<std::string> argCopies(args);
  for (std::string& arg : argCopies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentCopies(environment);
  std::vector<char*> envp;
  for (std::string& variable : environmentCopies) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string directory = folder.string();

  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int devNull = open("/dev/null", O_RDONLY);
    if (chdir(directory.c_str()) != 0 || devNull < 0 || dup2(devNull, 0) < 0 ||
        dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }

  auto deadline = std::chrono::steady_clock::now() + kTimeout;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.standardOutput, &result.standardError};
  int openCount = 2;
  while (openCount > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  while (waitpid(pid, &result.waitStatus, 0) < 0 && errno == EINTR) {
  }
  return result;
}

std::string describeStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
  return "wait status " + std::to_string(waitStatus);
}

// Whether every expected line is in the standard error, and every diagnostic expected (see the
// top of this file).
void expectStandardErrorHolds(const std::string& expected, const std::string& got) {
  std::vector<std::string> gotLines = splitLines(got);
  std::vector<std::string> expectedDiagnostics;
  for (const std::string& line : splitLines(expected)) {
    if (line.empty()) continue;
    if (line.starts_with("relalg: ")) expectedDiagnostics.push_back(line);
    bool found = line.front() == ' '
                     ? std::find(gotLines.begin(), gotLines.end(), line) != gotLines.end()
                     : got.find(line) != std::string::npos;
    EXPECT_TRUE(found) << "standard error lacks the line \"" << line << "\"";
  }
  for (const std::string& line : gotLines) {
    if (!line.starts_with("relalg: ")) continue;
    bool expectedLine =
        std::any_of(expectedDiagnostics.begin(), expectedDiagnostics.end(),
                    [&](const std::string& part) { return line.find(part) != std::string::npos; });
    EXPECT_TRUE(expectedLine) << "unexpected diagnostic \"" << line << "\"";
  }
}

void copyExtraFiles(const fs::path& extra, const fs::path& folder) {
  if (!fs::is_directory(extra)) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(extra)) {
    if (entry.is_directory()) continue;
    fs::path target = folder / entry.path().lexically_relative(extra);
    fs::create_directories(target.parent_path());
    fs::copy_file(entry.path(), target);
  }
}

void makeLinks(const fs::path& linksFile, const fs::path& folder) {
  if (!fs::exists(linksFile)) return;
  for (const std::string& line : splitLines(readFile(linksFile))) {
    std::istringstream words(line);
    std::string kind, name, target;
    if (!(words >> kind)) continue;
    ASSERT_TRUE(words >> name >> target) << "bad links line: " << line;
    if (kind == "symlink")
      fs::create_symlink(target, folder / name);
    else if (kind == "hardlink")
      fs::create_hard_link(folder / target, folder / name);
    else
      FAIL() << "unknown link kind in: " << line;
  }
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  if (!fs::is_directory(kCasesRoot)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCasesRoot))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each case runs three times: as shipped, with every fast path switched on at the smallest sizes,
// and with the trace of every call and table on (unless the case sets RELALG_TRACE itself). All
// must give the same bytes; the trace only adds lines to standard error that are no diagnostics.
enum class Variant { kAsShipped, kEveryFastPath, kTraced };

class FixtureCase : public testing::TestWithParam<std::tuple<std::string, Variant>> {};

TEST_P(FixtureCase, RunsAsExpected) {
  const auto& [caseName, variant] = GetParam();
  const fs::path caseDir = kCasesRoot / caseName;
  ASSERT_TRUE(fs::exists(caseDir / "expected_stdout")) << "the case has no expected_stdout";
  if (fs::exists(caseDir / "note")) RecordProperty("note", readFile(caseDir / "note"));

  std::vector<std::string> args = {"in.txt", "out.txt"};
  if (fs::exists(caseDir / "args")) args = splitLines(readFile(caseDir / "args"));
  std::string inputName = args.size() == 2 ? args[0] : "input1n.txt";
  std::string outputName = args.size() == 2 ? args[1] : "output.txt";
  int expectedStatus = 0;
  if (fs::exists(caseDir / "expected_status"))
    expectedStatus = std::atoi(readFile(caseDir / "expected_status").c_str());
  const bool outputExpected = fs::exists(caseDir / "expected_output");

  RunFolder folder("relalg-case");
  copyExtraFiles(caseDir / "extra", folder.path());
  const fs::path inputPath = folder.path() / inputName;
  if (fs::exists(caseDir / "input.txt")) {
    fs::create_directories(inputPath.parent_path());
    writeFile(inputPath, readFile(caseDir / "input.txt"));
  }
  ASSERT_NO_FATAL_FAILURE(makeLinks(caseDir / "links", folder.path()));

  const fs::path outputPath = folder.path() / outputName;
  const bool outputExisted = fs::exists(fs::symlink_status(outputPath));
  std::set<std::string> allowed = listFiles(folder.path());
  const std::map<std::string, std::string> before = snapshot(folder.path());
  const bool inputModeSet = fs::exists(caseDir / "input_mode");
  if (inputModeSet) {
    mode_t mode =
        static_cast<mode_t>(std::strtol(readFile(caseDir / "input_mode").c_str(), nullptr, 8));
    ASSERT_EQ(chmod(inputPath.c_str(), mode), 0);
    if (access(inputPath.c_str(), R_OK) == 0) GTEST_SKIP() << "the input stays readable";
  }

  std::vector<std::string> environment;
  if (fs::exists(caseDir / "env")) environment = splitLines(readFile(caseDir / "env"));
  // The case's own variables come first, and so win.
  if (variant == Variant::kEveryFastPath) environment.push_back("RELALG_TUNING=every-fast-path");
  if (variant == Variant::kTraced) environment.push_back("RELALG_TRACE=tables");
  RunResult run = runProgram(folder.path(), args, runEnvironment(environment));
  ASSERT_FALSE(run.timedOut) << "stopped after " << kTimeout.count() << " s";
  SCOPED_TRACE("standard error:\n" + run.standardError);

  EXPECT_EQ(describeStatus(run.waitStatus), "exit status " + std::to_string(expectedStatus));
  std::string expectedStdout = readFile(caseDir / "expected_stdout");
  EXPECT_EQ(run.standardOutput, expectedStdout)
      << "standard output differs, " << describeDifference(expectedStdout, run.standardOutput);
  expectStandardErrorHolds(
      fs::exists(caseDir / "expected_stderr") ? readFile(caseDir / "expected_stderr") : "",
      run.standardError);

  const std::string outputRelative = fs::path(outputName).lexically_normal().generic_string();
  if (!outputExpected) {
    EXPECT_FALSE(fs::exists(outputPath) && !outputExisted)
        << "output file " << outputName << " should not exist";
  } else {
    allowed.insert(outputRelative);
    if (!fs::is_regular_file(outputPath)) {
      ADD_FAILURE() << "output file " << outputName << " missing";
    } else {
      std::string expected = readFile(caseDir / "expected_output");
      std::string got = readFile(outputPath);
      EXPECT_EQ(got, expected) << "output file differs, " << describeDifference(expected, got);
    }
  }

  if (inputModeSet) chmod(inputPath.c_str(), 0644);  // readable again for the comparison
  const std::map<std::string, std::string> after = snapshot(folder.path());
  for (const auto& [relative, content] : before) {
    if (outputExpected && relative == outputRelative) continue;
    auto now = after.find(relative);
    EXPECT_TRUE(now != after.end() && now->second == content) << relative << " changed by the run";
  }
  for (const std::string& relative : listFiles(folder.path()))
    EXPECT_TRUE(allowed.count(relative)) << "unexpected file " << relative;
}

std::string testNameOf(const testing::TestParamInfo<std::tuple<std::string, Variant>>& info) {
  std::string name = std::get<0>(info.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  switch (std::get<1>(info.param)) {
    case Variant::kEveryFastPath:
      return name + "_EveryFastPath";
    case Variant::kTraced:
      return name + "_Traced";
    case Variant::kAsShipped:
      break;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FixtureCase,
                         testing::Combine(testing::ValuesIn(caseNames()),
                                          testing::Values(Variant::kAsShipped,
                                                          Variant::kEveryFastPath,
                                                          Variant::kTraced)),
                         testNameOf);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FixtureCase);

}  // namespace
