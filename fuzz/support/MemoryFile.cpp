/*
 * Keeps one nameless file open and exchanges its content between runs, while other code reaches it
 * through its path. The path is good only while fd_ is open, and only in this process. Any system
 * call failure ends the process, so callers get no error to handle.
 */
#include "support/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tk6200::fuzz {
namespace {

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// An anonymous memory file; a deleted file in /dev/shm where memfd is not allowed.
int OpenAnonymousFile() {
  int fd = ::memfd_create("tk6200-fuzz", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  // An array, not a pointer to a literal, because mkstemp writes the final name into it.
  char name[] = "/dev/shm/tk6200-fuzz-XXXXXX";
  fd = ::mkstemp(name);
  if (fd < 0) Die("memory file");
  ::unlink(name);
  return fd;
}

}  // namespace

MemoryFile::MemoryFile() : fd_(OpenAnonymousFile()) {
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

void MemoryFile::Write(const uint8_t* data, std::size_t size) {
  // Emptied first, so a shorter content leaves no tail of the previous one.
  if (::ftruncate(fd_, 0) != 0) Die("memory file truncate");
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    // A count of 0 also ends the run, as the loop would otherwise never advance.
    if (put <= 0) Die("memory file write");
    done += static_cast<std::size_t>(put);
  }
}

std::vector<uint8_t> MemoryFile::Read() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Die("memory file size");
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A 0 here means that the file became shorter after its size was taken.
    if (got <= 0) Die("memory file read");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace tk6200::fuzz
