#include "datafiles/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"

namespace tk6200 {
namespace {

// Small enough to stay in the processor's cache between the read and the write, where
// a copy goes through this program at all.
constexpr std::size_t kCopyBuffer = 64u << 10;
// The kernel copies this much between two progress reports.
constexpr std::size_t kKernelCopyStep = 16u << 20;
constexpr std::size_t kEarlyWriteBytes = 1u << 20;

// Copies one range by reading and writing; the target is written at its current position
// (sequential) or at `targetOffset` (positioned). Tells `copied` the source offset reached.
bool CopyByReading(int source, uint64_t from, uint64_t to, int target, uint64_t targetOffset,
                   bool positioned, const std::function<void(uint64_t)>& copied) {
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
    copied(position);
  }
  return true;
}

// Copies one range of a regular file into a regular file at targetOffset. The kernel
// copies it without bringing the bytes into this process (several times faster for a
// recording of gigabytes); where it cannot (another file system, an old kernel), or
// stops short, the rest goes through CopyByReading.
bool CopyRange(int source, uint64_t from, uint64_t to, int target, uint64_t targetOffset,
               const std::function<void(uint64_t)>& copied) {
  uint64_t position = from;
  while (position < to) {
    auto in = static_cast<off_t>(position);
    auto out = static_cast<off_t>(targetOffset + (position - from));
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kKernelCopyStep, to - position));
    ssize_t done = ::copy_file_range(source, &in, target, &out, want, 0);
    if (done < 0 && errno == EINTR) continue;
    // Nothing copied: either the end came early or the kernel declines; reading tells.
    if (done <= 0) break;
    // The disk starts writing a long step while the next one is copied: the flush that
    // makes the copy safe then finds most of it written already. (A short one waits for
    // that flush: asking costs more than it gains, in a batch of small copies most.)
    if (static_cast<size_t>(done) >= kEarlyWriteBytes)
      (void)::sync_file_range(target, out - done, done, SYNC_FILE_RANGE_WRITE);
    position += static_cast<uint64_t>(done);
    copied(position);
  }
  if (position >= to) return true;
  return CopyByReading(source, position, to, target, targetOffset + (position - from), true,
                       copied);
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

FileDescriptor OpenForReading(const std::string& path) {
  FileDescriptor file(OpenPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  // Only regular files hold recordings; a device or pipe is never read.
  if (file.IsOpen() && (::fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode)))
    return FileDescriptor();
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
  FileDescriptor file = OpenForReading(path);
  if (!file.IsOpen()) return 0;
  return ReadUpTo(file.Fd(), buffer, size);
}

bool CopyFileTail(int source, uint64_t sourceOffset, int target, uint64_t targetOffset,
                  const CopyProgress& progress) {
  struct stat sourceStat {};
  struct stat targetStat {};
  if (::fstat(source, &sourceStat) != 0 || ::fstat(target, &targetStat) != 0) return false;
  uint64_t end = static_cast<uint64_t>(sourceStat.st_size);
  if (!S_ISREG(sourceStat.st_mode)) return false;
  const uint64_t total = end > sourceOffset ? end - sourceOffset : 0;
  // Each report is a new high; a complete copy ends with done == total.
  uint64_t reported = 0;
  bool anyReport = false;
  auto report = [&](uint64_t done) {
    if (!progress || (anyReport && done <= reported)) return;
    anyReport = true;
    reported = done;
    progress(done, total);
  };
  auto copied = [&](uint64_t reached) {
    report(reached > sourceOffset ? std::min(reached, end) - sourceOffset : 0);
  };
  auto finished = [&](bool ok) {
    if (ok) report(total);
    return ok;
  };
  if (sourceOffset >= end) return finished(true);

  if (!S_ISREG(targetStat.st_mode)) {
    // A device or pipe takes the bytes in order, holes included.
    if (::lseek(target, static_cast<off_t>(targetOffset), SEEK_SET) < 0 && errno != ESPIPE)
      return false;
    return finished(CopyByReading(source, sourceOffset, end, target, 0, false, copied));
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
    copied(rangeStart);  // a hole is done as soon as it is passed
    if (!CopyRange(source, rangeStart, rangeEnd, target, targetOffset + (rangeStart - sourceOffset),
                   copied))
      return false;
    position = rangeEnd;
  }
  return finished(::ftruncate(target, static_cast<off_t>(targetOffset + (end - sourceOffset))) ==
                  0);
}

}  // namespace tk6200
