// The platform from the C++ standard library alone: files are std::filebuf objects opened in
// binary mode, each with a buffer of its own that every write is flushed from at once (without
// one, some standard libraries move a byte at a time, with a call into the system every few
// bytes); standard output is the C stream stdout, the same-file check is
// std::filesystem::equivalent, memory is plain allocation. Paths are taken as UTF-8
// (std::filesystem::path from char8_t), so that names beyond ASCII open on Windows too.
//
// A File is an index into a table of open files; index 1 is standard output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/platform.h"

namespace relalg::platform {

namespace fs = std::filesystem;

namespace {

constexpr File kStandardOutput = 1;

constexpr std::size_t kStreamBufferBytes = 1 << 16;

struct OpenFile {
  std::unique_ptr<char[]> storage;  // the stream's buffer; it outlives the stream
  std::unique_ptr<std::filebuf> buffer;
  fs::path path;
};

// Open files by index; the first two slots are never used for files (0 and 1, standard input
// and output on other systems). Slots are reused once closed.
class FileTable {
 public:
  File add(OpenFile file) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 2; i < files_.size(); ++i) {
      if (!files_[i].buffer) {
        files_[i] = std::move(file);
        return static_cast<File>(i);
      }
    }
    if (files_.size() < 2) files_.resize(2);
    files_.push_back(std::move(file));
    return static_cast<File>(files_.size() - 1);
  }
  // nullptr for an index that names no open file.
  OpenFile* find(File file) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file < 2 || static_cast<std::size_t>(file) >= files_.size()) return nullptr;
    OpenFile& open = files_[static_cast<std::size_t>(file)];
    return open.buffer ? &open : nullptr;
  }
  void remove(File file) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[static_cast<std::size_t>(file)] = OpenFile{};
  }

 private:
  std::mutex mutex_;
  // A deque, so that adding a file moves none: find()'s pointer stays valid while another
  // thread opens a file.
  std::deque<OpenFile> files_;
};

FileTable& fileTable() {
  // Never destroyed: files may be closed by objects destroyed after it would be.
  static FileTable* table = new FileTable;
  return *table;
}

fs::path pathFromUtf8(const std::string& path) {
  std::u8string units(path.size(), u8'\0');
  std::memcpy(units.data(), path.data(), path.size());
  return fs::path(units);
}

// The error number of a failed open: what the C library left in errno, else a guess from what
// is at the path.
int openError(const fs::path& path, int savedErrno) {
  if (savedErrno != 0) return savedErrno;
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return ENOENT;
  if (fs::is_directory(status)) return EISDIR;
  return EACCES;
}

int open(const fs::path& path, std::ios::openmode mode, File& file) {
  auto storage = std::make_unique<char[]>(kStreamBufferBytes);
  auto buffer = std::make_unique<std::filebuf>();
  buffer->pubsetbuf(storage.get(), static_cast<std::streamsize>(kStreamBufferBytes));
  errno = 0;
  if (buffer->open(path, mode | std::ios::binary) == nullptr) return openError(path, errno);
  file = fileTable().add({std::move(storage), std::move(buffer), path});
  return 0;
}

}  // namespace

File standardOutput() noexcept {
  return kStandardOutput;
}

int openForReading(const std::string& path, File& file) noexcept {
  try {
    fs::path native = pathFromUtf8(path);
    std::error_code error;
    // A folder opens as a stream on some systems and then reads as empty.
    if (fs::is_directory(native, error)) return EISDIR;
    return open(native, std::ios::in, file);
  } catch (...) {
    return ENOMEM;
  }
}

int openForWriting(const std::string& path, WriteMode mode, File& file) noexcept {
  try {
    fs::path native = pathFromUtf8(path);
    if (mode == WriteMode::kKeepContent) {
      // Opening for reading and writing keeps the content, but needs the file to exist.
      std::error_code error;
      if (fs::exists(native, error) && !fs::is_directory(native, error) &&
          open(native, std::ios::in | std::ios::out, file) == 0)
        return 0;
    }
    return open(native, std::ios::out | std::ios::trunc, file);
  } catch (...) {
    return ENOMEM;
  }
}

int closeFile(File file) noexcept {
  OpenFile* open = fileTable().find(file);
  if (open == nullptr) return 0;
  errno = 0;
  bool closed = open->buffer->close() != nullptr;
  int error = closed ? 0 : (errno != 0 ? errno : EIO);
  fileTable().remove(file);
  return error;
}

bool sameFile(File a, File b) noexcept {
  OpenFile* first = fileTable().find(a);
  OpenFile* second = fileTable().find(b);
  if (first == nullptr || second == nullptr) return false;
  std::error_code error;
  bool same = fs::equivalent(first->path, second->path, error);
  return !error && same;
}

bool regularFileSize(File file, std::size_t& size) noexcept {
  OpenFile* open = fileTable().find(file);
  if (open == nullptr) return false;
  std::error_code error;
  if (!fs::is_regular_file(open->path, error)) return false;
  std::uintmax_t bytes = fs::file_size(open->path, error);
  if (error) return false;
  size = static_cast<std::size_t>(bytes);
  return true;
}

int readSome(File file, char* data, std::size_t size, std::size_t& got) noexcept {
  OpenFile* open = fileTable().find(file);
  if (open == nullptr) return EBADF;
  got = 0;
  while (got < size) {
    std::streamsize step =
        open->buffer->sgetn(data + got, static_cast<std::streamsize>(size - got));
    if (step <= 0) break;
    got += static_cast<std::size_t>(step);
  }
  return 0;
}

int writeAll(File file, const char* data, std::size_t size) noexcept {
  errno = 0;
  if (file == kStandardOutput) {
    if (std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0) return 0;
    return errno != 0 ? errno : EIO;
  }
  OpenFile* open = fileTable().find(file);
  if (open == nullptr) return EBADF;
  std::streamsize wanted = static_cast<std::streamsize>(size);
  if (open->buffer->sputn(data, wanted) == wanted && open->buffer->pubsync() == 0) return 0;
  return errno != 0 ? errno : EIO;
}

int endAtPosition(File file) noexcept {
  OpenFile* open = fileTable().find(file);
  if (open == nullptr) return 0;
  std::error_code error;
  if (!fs::is_regular_file(open->path, error)) return 0;
  if (open->buffer->pubsync() != 0) return EIO;
  auto position = open->buffer->pubseekoff(0, std::ios::cur, std::ios::out);
  if (position == std::streampos(-1)) return EIO;
  auto end = static_cast<std::uintmax_t>(static_cast<std::streamoff>(position));
  std::uintmax_t size = fs::file_size(open->path, error);
  if (!error && end < size) fs::resize_file(open->path, end, error);
  return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

std::size_t copyBetweenFiles(File, std::size_t, File, std::size_t) noexcept {
  return 0;
}

char* mapFileForReading(File, std::size_t) noexcept {
  return nullptr;
}

std::string errorText(int errorNumber) {
  return std::strerror(errorNumber);
}

void* mapMemory(std::size_t) noexcept {
  return nullptr;
}

void unmapMemory(void*, std::size_t) noexcept {}

void adviseHugePages(void*, std::size_t) noexcept {}

void givePagesBack(void*, std::size_t) noexcept {}

void* allocateAligned(std::size_t, std::size_t bytes) noexcept {
  // Large blocks need no more than the usual alignment here: the huge pages that a stricter one
  // serves do not exist for this build.
  return std::malloc(bytes);
}

std::size_t pageSize() noexcept {
  return 4096;
}

}  // namespace relalg::platform
