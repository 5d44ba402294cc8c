#include "card/operations/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tk6200 {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return errno;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // FAT sizes are 32-bit.
  if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) return EFBIG;
  size_ = static_cast<uint32_t>(st.st_size);
  modified_ = st.st_mtime;
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return 0;
}

int InputFile::Read(uint64_t offset, void* buffer, size_t length) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

long InputFile::ReadSome(uint64_t offset, void* buffer, size_t length) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

int CheckInputFile(const std::string& path) {
  InputFile file;
  return file.Open(path);
}

}  // namespace tk6200
