#include "io/file_io.h"

#include <cstring>

#include "base/tuning.h"
#include "platform/platform.h"

namespace relalg {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  close();
}

int FileHandle::close() {
  if (fd_ < 0) return 0;
  int result = platform::closeFile(fd_);
  fd_ = platform::kNoFile;
  return result;
}

int openInput(const std::string& path, FileHandle& file) {
  platform::File fd = platform::kNoFile;
  if (int error = platform::openForReading(path, fd); error != 0) return error;
  file = FileHandle(fd);
  return 0;
}

int openOutputKeepingContent(const std::string& path, FileHandle& file) {
  platform::File fd = platform::kNoFile;
  if (int error = platform::openForWriting(path, platform::WriteMode::kKeepContent, fd); error != 0)
    return error;
  file = FileHandle(fd);
  return 0;
}

int endOutputAtPosition(const FileHandle& file) {
  return platform::endAtPosition(file.fd());
}

bool sameFile(const FileHandle& a, const FileHandle& b) {
  return platform::sameFile(a.fd(), b.fd());
}

namespace {

// Maps a regular file when the page after its last byte lies inside the mapping (the file's size
// is not a multiple of the page size), so that the spare byte is there; else returns false.
bool mapWholeFile(const FileHandle& file, std::size_t size, FileContent& content) {
  char* mapped = platform::mapFileForReading(file.fd(), size);
  if (mapped == nullptr) return false;
  content.data = std::shared_ptr<char>(mapped, [size](char* data) {
    // Rows may have given pages back (discardPages).
    unpoisonBytes(data, size + 1);
    platform::unmapMemory(data, size + 1);
  });
  content.size = size;
  content.wholeFile = true;
  return true;
}

}  // namespace

FileContent readWholeFile(const FileHandle& file) {
  FileContent content;
  std::size_t capacity = std::size_t{1} << 16;
  std::size_t fileSize = 0;
  bool regular = platform::regularFileSize(file.fd(), fileSize);
  if (fileSize > 0) {
    if (fileSize > tuning().largestReadFile && mapWholeFile(file, fileSize, content))
      return content;
    capacity = fileSize + 1;
  }
  LargeBuffer buffer(static_cast<char*>(allocateLarge(capacity + 1)));
  for (;;) {
    if (content.size == capacity) {
      // The file grew or is not a regular file: make room and go on.
      std::size_t bigger = capacity * 2;
      LargeBuffer grown(static_cast<char*>(allocateLarge(bigger + 1)));
      std::memcpy(grown.get(), buffer.get(), content.size);
      buffer = std::move(grown);
      capacity = bigger;
    }
    std::size_t got = 0;
    content.errorNumber =
        platform::readSome(file.fd(), buffer.get() + content.size, capacity - content.size, got);
    if (content.errorNumber != 0 || got == 0) break;
    content.size += got;
  }
  content.data = std::shared_ptr<char>(buffer.release(), LargeFree());
  content.wholeFile = regular && content.errorNumber == 0 && content.size == fileSize;
  return content;
}

std::string systemReason(int errorNumber) {
  return platform::errorText(errorNumber);
}

}  // namespace relalg
