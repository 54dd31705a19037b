// Buffered writing to a file descriptor, with the first failure kept for the diagnostic.
//
// Writes go out in large blocks, and only when the buffer fills or flush() is called: one
// system call per line would dominate the run on a big table. After a failure nothing more is
// written, and failed() says so.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/tuning.h"
#include "memory/large_allocator.h"

namespace relalg {

class OutputBuffer {
 public:
  // fd < 0 makes a sink that writes nothing and never fails (an output file that could not be
  // opened is reported once, where it was opened).
  // `capacity` bytes of buffer are reserved, and touched only as far as they are used.
  explicit OutputBuffer(int fd) : OutputBuffer(fd, tuning().outputBufferBytes) {}
  OutputBuffer(int fd, std::size_t capacity);

  void append(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      if (!text.empty()) std::memcpy(data_.get() + used_, text.data(), text.size());
      used_ += text.size();
      return;
    }
    appendPastBuffer(text);
  }

  // Declares that [data, data + size) holds the bytes of the file open as `fd`, from offset 0:
  // large appends of text from there are then copied file to file by the system, which skips
  // the copy through this process.
  void setSourceFile(int fd, const char* data, std::size_t size);
  void append(char c) {
    if (used_ == capacity_) drain();
    data_[used_++] = c;
  }
  // Writes out everything buffered so far.
  void flush() { drain(); }

  // The same; when the buffer still holds all that was ever appended, also returns that text,
  // which stays valid until the next append.
  std::optional<std::string_view> flushKeepingText();

  bool failed() const { return errorNumber_ != 0; }
  int errorNumber() const { return errorNumber_; }

 private:
  // append() of a text that does not fit in what is left of the buffer.
  void appendPastBuffer(std::string_view text);
  void drain();
  void writeAll(const char* data, std::size_t size);
  // Copies the text from the source file; false when the system cannot, with nothing written.
  bool copyFromSource(std::string_view text);

  int fd_;
  LargeBuffer data_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool drained_ = false;  // some of the text has been written out
  int errorNumber_ = 0;
  int sourceFd_ = -1;
  const char* sourceData_ = nullptr;
  std::size_t sourceSize_ = 0;
};

}  // namespace relalg
