#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace tk6200 {
namespace {

constexpr size_t kCopyChunk = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports the close, which is where some file systems report a
  // failed write.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

int CopyBytes(int from, int to) {
  std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
  for (;;) {
    ssize_t n = ::read(from, buffer.get(), kCopyChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (int rc = WriteAll(to, buffer.get(), static_cast<size_t>(n)); rc != 0) return rc;
  }
}

}  // namespace

int CopyHostFile(const std::string& source, const std::string& target, bool overwrite) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return errno;
  struct stat sourceStat {};
  if (::fstat(in.Get(), &sourceStat) != 0) return errno;
  if (S_ISDIR(sourceStat.st_mode)) return EISDIR;

  // Try to create the target first, so that we know whether it is ours to remove.
  bool created = true;
  int outFd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (outFd < 0 && errno == EEXIST && overwrite) {
    created = false;
    outFd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (outFd < 0) return errno;
  Descriptor out(outFd);

  auto fail = [&](int error) {
    if (created) ::unlink(target.c_str());
    return error;
  };

  struct stat targetStat {};
  if (::fstat(out.Get(), &targetStat) != 0) return fail(errno);
  if (!created && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
    return EINVAL;  // truncating it would destroy the source
  bool regularTarget = S_ISREG(targetStat.st_mode);
  if (!created && regularTarget && ::ftruncate(out.Get(), 0) != 0) return errno;

  if (int rc = CopyBytes(in.Get(), out.Get()); rc != 0) return fail(rc);
  if (regularTarget) {
    // A copy keeps the source's times; not being able to set them is no failure.
    struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    (void)::futimens(out.Get(), times);
  }
  if (int rc = out.Close(); rc != 0) return fail(rc);
  return 0;
}

}  // namespace tk6200
