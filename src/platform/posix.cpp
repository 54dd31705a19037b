// The platform on POSIX systems: files by descriptor, memory by mmap. With RELALG_PLATFORM_LINUX
// also what only Linux has: huge pages, mapped pages filled ahead, copies between files inside
// the kernel.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace relalg::platform {

File standardOutput() noexcept {
  return STDOUT_FILENO;
}

int openForReading(const std::string& path, File& file) noexcept {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int openForWriting(const std::string& path, WriteMode mode, File& file) noexcept {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::kEmpty ? O_TRUNC : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int closeFile(File file) noexcept {
  if (file < 0) return 0;
  return ::close(file) == 0 ? 0 : errno;
}

bool sameFile(File a, File b) noexcept {
  struct stat infoA, infoB;
  if (::fstat(a, &infoA) != 0 || ::fstat(b, &infoB) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

bool regularFileSize(File file, std::size_t& size) noexcept {
  struct stat info;
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::size_t>(info.st_size);
  return true;
}

int readSome(File file, char* data, std::size_t size, std::size_t& got) noexcept {
  for (;;) {
    ssize_t read = ::read(file, data, size);
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int writeAll(File file, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    ssize_t written = ::write(file, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int endAtPosition(File file) noexcept {
  struct stat info;
  if (::fstat(file, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;
  off_t end = ::lseek(file, 0, SEEK_CUR);
  if (end < 0) return errno;
  if (end < info.st_size && ::ftruncate(file, end) != 0) return errno;
  return 0;
}

std::size_t copyBetweenFiles(File source, std::size_t offset, File target,
                             std::size_t size) noexcept {
#if defined(RELALG_PLATFORM_LINUX)
  loff_t from = static_cast<loff_t>(offset);
  std::size_t copied = 0;
  while (copied < size) {
    ssize_t step = ::copy_file_range(source, &from, target, nullptr, size - copied, 0);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    copied += static_cast<std::size_t>(step);
  }
  return copied;
#else
  (void)source, (void)offset, (void)target, (void)size;
  return 0;
#endif
}

char* mapFileForReading(File file, std::size_t size) noexcept {
  std::size_t page = pageSize();
  if (size == 0 || size % page == 0) return nullptr;
  void* mapped = ::mmap(nullptr, size + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE, file, 0);
  if (mapped == MAP_FAILED) return nullptr;
#if defined(RELALG_PLATFORM_LINUX) && defined(MADV_POPULATE_READ)
  // Maps the file's cached pages in one call rather than on a fault every few pages. Only a
  // speed-up: where the system cannot do it, the pages are mapped as they are first read.
  ::madvise(mapped, size + 1, MADV_POPULATE_READ);
#endif
  return static_cast<char*>(mapped);
}

std::string errorText(int errorNumber) {
  return std::strerror(errorNumber);
}

void* mapMemory(std::size_t bytes) noexcept {
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapped == MAP_FAILED ? nullptr : mapped;
}

void unmapMemory(void* begin, std::size_t bytes) noexcept {
  ::munmap(begin, bytes);
}

void adviseHugePages(void* begin, std::size_t bytes) noexcept {
#if defined(RELALG_PLATFORM_LINUX) && defined(MADV_HUGEPAGE)
  // Only a hint: without transparent huge pages the block simply stays in small pages.
  ::madvise(begin, bytes, MADV_HUGEPAGE);
#else
  (void)begin, (void)bytes;
#endif
}

void givePagesBack(void* begin, std::size_t bytes) noexcept {
#if defined(RELALG_PLATFORM_LINUX)
  ::madvise(begin, bytes, MADV_DONTNEED);
#else
  // POSIX promises no more than that the pages need not be kept; their bytes stay.
  ::posix_madvise(begin, bytes, POSIX_MADV_DONTNEED);
#endif
}

void* allocateAligned(std::size_t alignment, std::size_t bytes) noexcept {
  return std::aligned_alloc(alignment, bytes);
}

std::size_t pageSize() noexcept {
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

std::size_t physicalMemoryBytes() noexcept {
#if defined(_SC_PHYS_PAGES)
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0)
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(size);
#endif
  return static_cast<std::size_t>(-1);
}

void prepareProcess() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace relalg::platform
