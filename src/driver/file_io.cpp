#include "driver/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/tuning.h"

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

int endOutputAtPosition(const FileHandle& file) {
  struct stat info;
  if (::fstat(file.fd(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;
  off_t end = ::lseek(file.fd(), 0, SEEK_CUR);
  if (end < 0) return errno;
  if (end < info.st_size && ::ftruncate(file.fd(), end) != 0) return errno;
  return 0;
}

bool sameFile(const FileHandle& a, const FileHandle& b) {
  struct stat infoA, infoB;
  if (::fstat(a.fd(), &infoA) != 0 || ::fstat(b.fd(), &infoB) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

namespace {

// Maps a regular file when the page after its last byte lies inside the mapping (the file's size
// is not a multiple of the page size), so that the spare byte is there; else returns false.
bool mapWholeFile(const FileHandle& file, std::size_t size, FileContent& content) {
  std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (size == 0 || size % page == 0) return false;
  void* mapped = ::mmap(nullptr, size + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.fd(), 0);
  if (mapped == MAP_FAILED) return false;
#ifdef MADV_POPULATE_READ
  // Maps the file's cached pages in one call rather than on a fault every few pages. Only a
  // speed-up: where the system cannot do it, the pages are mapped as they are first read.
  ::madvise(mapped, size + 1, MADV_POPULATE_READ);
#endif
  content.data = std::shared_ptr<char>(static_cast<char*>(mapped), [size](char* data) {
    // Rows may have given pages back (discardPages).
    unpoisonBytes(data, size + 1);
    ::munmap(data, size + 1);
  });
  content.size = size;
  content.wholeFile = true;
  return true;
}

}  // namespace

FileContent readWholeFile(const FileHandle& file) {
  FileContent content;
  struct stat info;
  std::size_t capacity = std::size_t{1} << 16;
  bool regular = ::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode);
  std::size_t fileSize = regular ? static_cast<std::size_t>(info.st_size) : 0;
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
    ssize_t got = ::read(file.fd(), buffer.get() + content.size, capacity - content.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      content.errorNumber = errno;
      break;
    }
    if (got == 0) break;
    content.size += static_cast<std::size_t>(got);
  }
  content.data = std::shared_ptr<char>(buffer.release(), LargeFree());
  content.wholeFile = regular && content.errorNumber == 0 && content.size == fileSize;
  return content;
}

std::string systemReason(int errorNumber) {
  return std::strerror(errorNumber);
}

}  // namespace relalg
