#include "datafiles/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::fileio {
namespace {

// Big enough that the system call count does not matter, small enough to stay in the
// processor's cache between the read and the write.
constexpr std::size_t kCopyBuffer = 256u << 10;

// Copies one range by reading and writing; the target is written at its current position
// (sequential) or at `targetOffset` (positioned).
bool CopyByReading(int source, uint64_t from, uint64_t to, int target, uint64_t targetOffset,
                   bool positioned) {
  std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
  uint64_t position = from;
  while (position < to) {
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kCopyBuffer, to - position));
    ssize_t got = ::pread(source, buffer.get(), want, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;  // the source got shorter: it is exhausted
    std::size_t count = static_cast<std::size_t>(got);
    if (positioned) {
      const char* data = buffer.get();
      std::size_t left = count;
      uint64_t at = targetOffset + (position - from);
      while (left > 0) {
        ssize_t put = ::pwrite(target, data, left, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        left -= static_cast<std::size_t>(put);
        at += static_cast<uint64_t>(put);
      }
    } else if (!WriteAll(target, buffer.get(), count)) {
      return false;
    }
    position += count;
  }
  return true;
}

}  // namespace

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

File OpenForReading(const std::string& path) {
  File file(OpenPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  // Only regular files hold recordings; a device or pipe is never read.
  if (file.IsOpen() && (::fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode))) return File();
  return file;
}

std::size_t ReadUpTo(int fd, void* buffer, std::size_t size) {
  char* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, at + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& content, bool replaceExisting) {
  return WriteFileAtomically(path, content,
                             replaceExisting ? AtomicFileWriter::Existing::kReplace
                                             : AtomicFileWriter::Existing::kKeep) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  return IsSameFile(a, b);
}

std::size_t ReadLeadingBytes(const std::string& path, void* buffer, std::size_t size) {
  File file = OpenForReading(path);
  if (!file.IsOpen()) return 0;
  return ReadUpTo(file.Fd(), buffer, size);
}

bool CopyFileTail(int source, uint64_t sourceOffset, int target, uint64_t targetOffset) {
  struct stat sourceStat {};
  struct stat targetStat {};
  if (::fstat(source, &sourceStat) != 0 || ::fstat(target, &targetStat) != 0) return false;
  uint64_t end = static_cast<uint64_t>(sourceStat.st_size);
  if (!S_ISREG(sourceStat.st_mode)) return false;
  if (sourceOffset >= end) return true;

  if (!S_ISREG(targetStat.st_mode)) {
    // A device or pipe takes the bytes in order, holes included.
    if (::lseek(target, static_cast<off_t>(targetOffset), SEEK_SET) < 0 && errno != ESPIPE)
      return false;
    return CopyByReading(source, sourceOffset, end, target, 0, false);
  }

  // Only the data ranges are copied; the target's final length covers a trailing hole.
  uint64_t position = sourceOffset;
  while (position < end) {
    off_t data = ::lseek(source, static_cast<off_t>(position), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;            // nothing but a hole up to the end
      data = static_cast<off_t>(position);  // no hole support: all of it is data
    }
    off_t hole = ::lseek(source, data, SEEK_HOLE);
    uint64_t rangeEnd = hole < 0 ? end : std::min<uint64_t>(static_cast<uint64_t>(hole), end);
    uint64_t rangeStart = static_cast<uint64_t>(data);
    if (rangeStart >= end) break;
    // Positioned reads and writes: the shift of a cleaned file is never a whole number of
    // pages, and for such shifts they are faster than the kernel's own file copy.
    if (!CopyByReading(source, rangeStart, rangeEnd, target,
                       targetOffset + (rangeStart - sourceOffset), true))
      return false;
    position = rangeEnd;
  }
  return ::ftruncate(target, static_cast<off_t>(targetOffset + (end - sourceOffset))) == 0;
}

}  // namespace tk6200::fileio
