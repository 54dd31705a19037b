// Runs the program with a standard output that cannot be written (a full device, a pipe whose
// reader has gone) and checks that the failure is reported with exit status 2 while the output
// file still receives the echo and the whole result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/run_folder.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr auto kTimeout = std::chrono::seconds(10);

const std::string kInput = "T\n\nT(a int,b text)\n2,y\n10,x\n";
const std::string kResult = "T(a int,b text)\n10,x\n2,y\n";

struct RunResult {
  bool timedOut = false;
  int waitStatus = 0;
  std::string standardError;
};

// Runs "relalg in.txt out.txt" in `folder` with the given descriptor as standard output and the
// default action for SIGPIPE, as a shell would start it.
RunResult runWithStandardOutput(const fs::path& folder, int stdoutFd) {
  std::string binary = RELALG_BINARY;
  std::string inputArg = "in.txt", outputArg = "out.txt";
  char* argv[] = {binary.data(), inputArg.data(), outputArg.data(), nullptr};
  std::string directory = folder.string();

  RunResult result;
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr);
    int devNull = open("/dev/null", O_RDONLY);
    if (chdir(directory.c_str()) != 0 || devNull < 0 || dup2(devNull, 0) < 0 ||
        dup2(stdoutFd, 1) < 0 || dup2(errPipe[1], 2) < 0)
      _exit(126);
    execv(argv[0], argv);
    _exit(127);
  }
  close(errPipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(errPipe[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + kTimeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd = {errPipe[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fd.revents == 0) continue;
    char buffer[4096];
    ssize_t got = read(errPipe[0], buffer, sizeof buffer);
    if (got > 0)
      result.standardError.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(errPipe[0]);
  while (waitpid(pid, &result.waitStatus, 0) < 0 && errno == EINTR) {
  }
  return result;
}

struct BrokenOutput {
  const char* name;
  // Opens the descriptor to hand over as standard output; returns -1 on failure.
  int (*open)();
  const char* reason;  // the system's text for the failure
};

void PrintTo(const BrokenOutput& output, std::ostream* out) {
  *out << output.name;
}

int openFullDevice() {
  return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
}

int openPipeWithoutReader() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  close(ends[0]);
  return ends[1];
}

class StandardOutputFailure : public testing::TestWithParam<BrokenOutput> {};

TEST_P(StandardOutputFailure, IsReportedAndTheOutputFileGetsTheResult) {
  RunFolder folder("relalg-stdout");
  {
    std::ofstream input(folder.path() / "in.txt", std::ios::binary);
    input << kInput;
  }
  int stdoutFd = GetParam().open();
  ASSERT_GE(stdoutFd, 0) << std::strerror(errno);
  RunResult run = runWithStandardOutput(folder.path(), stdoutFd);
  close(stdoutFd);

  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(WIFEXITED(run.waitStatus))
      << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
  EXPECT_EQ(WEXITSTATUS(run.waitStatus), 2);
  EXPECT_NE(run.standardError.find(std::string("relalg: error: cannot write standard output: ") +
                                   GetParam().reason),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(readFile(folder.path() / "out.txt"), kInput + "\n" + kResult);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, StandardOutputFailure,
    testing::Values(BrokenOutput{"FullDevice", openFullDevice, "No space left on device"},
                    BrokenOutput{"PipeWithoutReader", openPipeWithoutReader, "Broken pipe"}),
    [](const testing::TestParamInfo<BrokenOutput>& info) { return info.param.name; });

}  // namespace
