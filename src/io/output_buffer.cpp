/*
 * Gathers appended text in one block and writes it out when the next text does not fit; a text as
 * large as the block bypasses it. The first error is kept in errorNumber_ and turns later writes
 * into no-ops, while appends are still accepted.
 */
#include "io/output_buffer.h"

#include <cstring>

#include "base/tuning.h"
#include "platform/platform.h"

namespace relalg {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd), data_(static_cast<char*>(allocateLarge(capacity))), capacity_(capacity) {}

void OutputBuffer::appendPastBuffer(std::string_view text) {
  drain();
  if (text.size() >= capacity_) {
    // drain() sets this only when something was buffered, and this text never enters the buffer.
    drained_ = true;
    if (!copyFromSource(text)) writeAll(text.data(), text.size());
  } else {
    std::memcpy(data_.get(), text.data(), text.size());
    used_ = text.size();
  }
}

void OutputBuffer::setSourceFile(int fd, const char* data, std::size_t size) {
  sourceFd_ = fd;
  sourceData_ = data;
  sourceSize_ = size;
}

bool OutputBuffer::copyFromSource(std::string_view text) {
  // The size test comes before the subtraction, which could otherwise wrap: in a source of 100
  // bytes, a text of 30 may start at offset 70 at most.
  if (fd_ < 0 || errorNumber_ != 0 || sourceFd_ < 0 || text.size() < tuning().smallestFileCopy ||
      text.data() < sourceData_ || text.size() > sourceSize_ ||
      static_cast<std::size_t>(text.data() - sourceData_) > sourceSize_ - text.size())
    return false;
  std::size_t offset = static_cast<std::size_t>(text.data() - sourceData_);
  std::size_t copied = platform::copyBetweenFiles(sourceFd_, offset, fd_, text.size());
  if (copied == 0) return false;
  // The system stopped short (the source changed, or these two files cannot be copied between):
  // the rest goes out as a plain write, which also reports a real failure of the output.
  if (copied < text.size()) writeAll(text.data() + copied, text.size() - copied);
  return true;
}

void OutputBuffer::drain() {
  if (used_ > 0) drained_ = true;
  writeAll(data_.get(), used_);
  used_ = 0;
}

std::optional<std::string_view> OutputBuffer::flushKeepingText() {
  if (drained_) {
    drain();
    return std::nullopt;
  }
  // Taken before drain() resets used_; draining leaves the bytes in place, so the view still
  // holds.
  std::string_view text(data_.get(), used_);
  drain();
  return text;
}

void OutputBuffer::writeAll(const char* data, std::size_t size) {
  if (fd_ < 0 || errorNumber_ != 0 || size == 0) return;
  errorNumber_ = platform::writeAll(fd_, data, size);
}

}  // namespace relalg
