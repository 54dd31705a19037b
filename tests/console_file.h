// A file that stands for standard output in tests that run the program in-process: opened
// (emptied) through the platform layer, so that its handle is one the build's platform knows,
// and closed on destruction.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace relalg {

class ConsoleFile {
 public:
  explicit ConsoleFile(const std::string& path) { reopen(path); }
  ~ConsoleFile() { platform::closeFile(file_); }
  ConsoleFile(const ConsoleFile&) = delete;
  ConsoleFile& operator=(const ConsoleFile&) = delete;

  // Closes the file and opens it again, empty.
  void reopen(const std::string& path) {
    platform::closeFile(file_);
    file_ = platform::kNoFile;
    int error = platform::openForWriting(path, platform::WriteMode::kEmpty, file_);
    EXPECT_EQ(error, 0) << "cannot open " << path << ": " << platform::errorText(error);
  }
  platform::File file() const { return file_; }

 private:
  platform::File file_ = platform::kNoFile;
};

}  // namespace relalg
