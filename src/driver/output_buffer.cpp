/*
 * Gathers output in one buffer and writes it to a descriptor, sending texts that do not fit around
 * the buffer. The first write error is kept in errorNumber_, and later writes then do nothing.
 * drained_ tells flushKeepingText whether the buffer still holds the whole output.
 */
#include "driver/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/tuning.h"

namespace relalg {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd), data_(static_cast<char*>(allocateLarge(capacity))), capacity_(capacity) {}

void OutputBuffer::appendPastBuffer(std::string_view text) {
  // What is buffered goes out first, so the bytes keep their order.
  drain();
  if (text.size() >= capacity_) {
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
#ifdef __linux__
  // Tests that the text lies inside the source. Sizes are subtracted, not added, so nothing can
  // wrap: in a source of 100 bytes, a text of 30 must start at 70 or before.
  if (fd_ < 0 || errorNumber_ != 0 || sourceFd_ < 0 || text.size() < tuning().smallestFileCopy ||
      text.data() < sourceData_ || text.size() > sourceSize_ ||
      static_cast<std::size_t>(text.data() - sourceData_) > sourceSize_ - text.size())
    return false;
  loff_t offset = text.data() - sourceData_;
  std::size_t left = text.size();
  while (left > 0) {
    // The null offset makes the copy use and advance the output's own position, so later writes
    // continue after it.
    ssize_t copied = ::copy_file_range(sourceFd_, &offset, fd_, nullptr, left, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) {
      // Not possible between these two files (or the source changed): the rest goes out as a
      // plain write, which also reports a real failure of the output.
      writeAll(text.data() + (text.size() - left), left);
      return true;
    }
    left -= static_cast<std::size_t>(copied);
  }
  return true;
#else
  (void)text;
  return false;
#endif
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
  // The view stays readable after drain(), which resets used_ but leaves the bytes; the next
  // append overwrites them.
  std::string_view text(data_.get(), used_);
  drain();
  return text;
}

void OutputBuffer::writeAll(const char* data, std::size_t size) {
  if (fd_ < 0 || errorNumber_ != 0) return;
  while (size > 0) {
    ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      errorNumber_ = errno;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace relalg
