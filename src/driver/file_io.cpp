#include "driver/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() { close(); }

int FileHandle::close() {
  if (fd_ < 0) return 0;
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

int openInput(const std::string& path, FileHandle& file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = FileHandle(fd);
  return 0;
}

int openOutputKeepingContent(const std::string& path, FileHandle& file) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  file = FileHandle(fd);
  return 0;
}

int truncateOutput(const FileHandle& file) {
  struct stat info;
  if (::fstat(file.fd(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;
  if (::ftruncate(file.fd(), 0) != 0) return errno;
  return 0;
}

bool sameFile(const FileHandle& a, const FileHandle& b) {
  struct stat infoA, infoB;
  if (::fstat(a.fd(), &infoA) != 0 || ::fstat(b.fd(), &infoB) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

FileContent readWholeFile(const FileHandle& file) {
  FileContent content;
  struct stat info;
  std::size_t capacity = std::size_t{1} << 16;
  if (::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  content.data.reset(static_cast<char*>(allocateLarge(capacity + 1)));
  for (;;) {
    if (content.size == capacity) {
      // The file grew or is not a regular file: make room and go on.
      std::size_t bigger = capacity * 2;
      LargeBuffer grown(static_cast<char*>(allocateLarge(bigger + 1)));
      std::memcpy(grown.get(), content.data.get(), content.size);
      content.data = std::move(grown);
      capacity = bigger;
    }
    ssize_t got = ::read(file.fd(), content.data.get() + content.size, capacity - content.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      content.errorNumber = errno;
      break;
    }
    if (got == 0) break;
    content.size += static_cast<std::size_t>(got);
  }
  return content;
}

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }
