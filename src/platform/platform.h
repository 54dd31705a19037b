// Everything the program needs from the system beyond standard C++: files by handle, memory by
// whole pages, the process's standard streams and arguments.
//
// One implementation is built in, chosen when the build is configured (RELALG_PLATFORM):
//   linux     posix.cpp with the Linux extras: huge pages, pages mapped ahead, copies between
//             files inside the kernel, rawmemchr
//   posix     posix.cpp without them (macOS, the BSDs)
//   portable  portable.cpp: the C++ standard library alone (file buffers in binary mode,
//             std::filesystem, plain allocation), with windows_process.cpp or
//             portable_process.cpp for the standard streams, the arguments and the size of
//             memory
//
// Contract common to all of them:
// - A File is a small number naming an open file; kNoFile names none. Files are opened, used and
//   closed on one thread at a time; different files may be used on different threads.
// - Functions that can fail return 0 or an error number (errno values) whose text is
//   errorText(); nothing here throws.
// - Bytes are written and read unchanged: no line-end translation anywhere, standard output
//   and standard error included.
// - Paths are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace relalg::platform {

// --- Files ---------------------------------------------------------------------------------

using File = int;
inline constexpr File kNoFile = -1;

// The process's standard output, in binary mode.
File standardOutput() noexcept;

int openForReading(const std::string& path, File& file) noexcept;
// Opens for writing, creating the file if needed. kKeepContent leaves what the file holds, to
// be written over from its start (endAtPosition cuts the rest); kEmpty empties it.
enum class WriteMode { kKeepContent, kEmpty };
int openForWriting(const std::string& path, WriteMode mode, File& file) noexcept;
// Closes the file (every file but standardOutput()); kNoFile is left alone.
int closeFile(File file) noexcept;

// Whether two open files are the same file (the same device and inode, or what the system has
// for that), also when reached by different paths or links.
bool sameFile(File a, File b) noexcept;

// The size of a regular file; false for anything else (a device, a pipe, a folder) or on
// failure.
bool regularFileSize(File file, std::size_t& size) noexcept;
// Reads up to `size` bytes at the file's position into `data`; `got` is 0 at the end.
int readSome(File file, char* data, std::size_t size, std::size_t& got) noexcept;
// Writes all of [data, data + size) at the file's position, straight through to the system.
int writeAll(File file, const char* data, std::size_t size) noexcept;
// Cuts a regular file at the position writing reached (a device stays as it is).
int endAtPosition(File file) noexcept;
// Copies `size` bytes from `source` at `offset` to `target` at its position, inside the system.
// Returns how many it copied; 0 when the system cannot (or where it has no such copy), and the
// caller writes the rest itself.
std::size_t copyBetweenFiles(File source, std::size_t offset, File target,
                             std::size_t size) noexcept;

// Maps `size` + 1 bytes of a regular file copy-on-write, writable, when the byte past the end
// lies in the mapping's last page; nullptr when it does not or where files are not mapped.
// The mapping is given back by unmapMemory(begin, size + 1).
char* mapFileForReading(File file, std::size_t size) noexcept;

// The system's text for an error number.
std::string errorText(int errorNumber);

// --- Memory --------------------------------------------------------------------------------

// Whether mapMemory gives memory, so that a pool of whole pages can be kept.
#if defined(RELALG_PLATFORM_PORTABLE)
inline constexpr bool kMapsMemory = false;
#else
inline constexpr bool kMapsMemory = true;
#endif

// Fresh zero-filled pages, or nullptr. Any whole-page part of a mapping may be given back alone.
void* mapMemory(std::size_t bytes) noexcept;
void unmapMemory(void* begin, std::size_t bytes) noexcept;
// A hint that [begin, begin + bytes) be held in huge pages; nothing where there are none.
void adviseHugePages(void* begin, std::size_t bytes) noexcept;
// Gives the memory of [begin, begin + bytes), whole pages, back to the system; afterwards the
// bytes read as zeros, as the mapped file's bytes, or unchanged. Nothing where it cannot.
void givePagesBack(void* begin, std::size_t bytes) noexcept;
// Memory aligned to `alignment` (a power of two), released with std::free; nullptr on failure.
void* allocateAligned(std::size_t alignment, std::size_t bytes) noexcept;
std::size_t pageSize() noexcept;
// The machine's physical memory, or the largest std::size_t where the system does not say.
std::size_t physicalMemoryBytes() noexcept;

// --- Process -------------------------------------------------------------------------------

// Called first thing in main: a closed pipe on standard output becomes a write error instead of
// the end of the process, and standard output and standard error write bytes unchanged.
void prepareProcess() noexcept;

// The program's arguments, argv[0] first, as UTF-8 (on Windows taken from the UTF-16 command
// line, since argv there holds the arguments in the local code page).
std::vector<std::string> programArguments(int argc, char** argv);

// The same, held together with an argv-style array over them (null at the end), for code that
// reads arguments as argc and argv.
class ArgumentList {
 public:
  ArgumentList(int argc, char** argv) : texts_(programArguments(argc, argv)) {
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
    pointers_.push_back(nullptr);
  }
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  int count() const { return static_cast<int>(texts_.size()); }
  const char* const* values() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

}  // namespace relalg::platform
