// Opening, comparing and reading the run's two files.
//
// The input is opened and read whole before the output is opened, so that a run whose input
// cannot be read leaves the output as it was; and nothing is written to the output before the
// two open files have been compared, so that naming the same file twice (through a link, "./x"
// and "x") is refused before anything is lost.
//
// The output is not emptied when it is opened: the run writes over it from its start and cuts
// it where its writes ended. Emptying first would have the system give back every page the old
// file held in its cache and then find new ones for the same bytes, which on a rerun over a
// large file costs as much as the writing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "memory/large_allocator.h"
#include "platform/platform.h"

namespace relalg {

// An open file (platform::File), closed on destruction.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(platform::File fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  platform::File fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Closes now; returns the errno of a failed close, else 0.
  int close();

 private:
  platform::File fd_ = platform::kNoFile;
};

// Each returns 0 or the errno of the failure.
int openInput(const std::string& path, FileHandle& file);
// Opens for writing, creating the file if needed, without truncating it.
int openOutputKeepingContent(const std::string& path, FileHandle& file);
// Cuts a regular file at the descriptor's position, the end of what was written through it (a
// device such as /dev/null stays as it is).
int endOutputAtPosition(const FileHandle& file);
// Whether two open files are the same file (device and inode, or the system's equivalent).
bool sameFile(const FileHandle& a, const FileHandle& b);

// The whole content of an open file, writable, with one spare byte after it for the caller.
// A regular file of up to 64 MiB is read into memory in huge pages: rows are later visited in
// sorted order all over it, and in 4 KiB pages nearly every such visit misses the processor's
// address cache. A larger one is mapped copy-on-write: filling that much fresh memory costs more
// than the huge pages save, while mapped pages come straight from the page cache.
struct FileContent {
  std::shared_ptr<char> data;
  std::size_t size = 0;
  int errorNumber = 0;     // a read failure; data holds what was read before it
  bool wholeFile = false;  // data is all of a regular file: byte i is its byte at offset i
};
FileContent readWholeFile(const FileHandle& file);

// The system's text for an errno value.
std::string systemReason(int errorNumber);

}  // namespace relalg
