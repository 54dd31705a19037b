// Every input in examples/ runs as its expected standard output beside it (NAME.stdout) says,
// with exit status 0, no diagnostic at all (an example raises no warning), and an output file
// that holds the input followed by the same table. Every NAME.stdout has its NAME.txt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/run_folder.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(RELALG_TEST_DATA) / ".." / "examples";

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kExamples))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs "relalg INPUT out.txt" in `folder`, with no RELALG_ variable set; standard output and
// standard error go to files there. Returns the wait status.
int runExample(const fs::path& folder, const fs::path& input) {
  std::string binary = RELALG_BINARY, inputPath = input.string(), directory = folder.string();
  char* argv[] = {binary.data(), inputPath.data(), const_cast<char*>("out.txt"), nullptr};
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::string_view(*variable).substr(0, 7) != "RELALG_") variables.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

class ExampleTest : public testing::TestWithParam<std::string> {};

TEST_P(ExampleTest, PrintsItsExpectedOutput) {
  const fs::path input = fs::absolute(kExamples / (GetParam() + ".txt"));
  const fs::path expected = kExamples / (GetParam() + ".stdout");
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
  RunFolder folder("relalg-example");
  int status = runExample(folder.path(), input);
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(folder.path() / "stderr"), "");
  std::string table = readFile(expected);
  EXPECT_EQ(readFile(folder.path() / "stdout"), table);
  std::string text = readFile(input);
  // The examples end with one line feed and have no runs of empty lines: the echo is the input
  // and one empty line.
  EXPECT_EQ(readFile(folder.path() / "out.txt"), text + "\n" + table);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::ValuesIn(exampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(ExampleFilesTest, EveryExpectedOutputHasItsInput) {
  std::size_t inputs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() == ".txt") ++inputs;
    if (entry.path().extension() != ".stdout") continue;
    fs::path input = entry.path();
    input.replace_extension(".txt");
    EXPECT_TRUE(fs::exists(input)) << entry.path() << " has no input beside it";
  }
  EXPECT_GT(inputs, 0u) << "no example found in " << kExamples;
}

}  // namespace
