#include "driver/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
}

OutputBuffer::OutputBuffer(int fd)
    : fd_(fd), data_(static_cast<char*>(allocateLarge(kBufferSize))), capacity_(kBufferSize) {}

void OutputBuffer::append(std::string_view text) {
  if (text.empty()) return;
  if (text.size() <= capacity_ - used_) {
    std::memcpy(data_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return;
  }
  drain();
  if (text.size() >= capacity_) {
    writeAll(text.data(), text.size());
  } else {
    std::memcpy(data_.get(), text.data(), text.size());
    used_ = text.size();
  }
}

void OutputBuffer::drain() {
  writeAll(data_.get(), used_);
  used_ = 0;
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
