#include "card/operations/InputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tk6200 {

int InputFile::Open(const std::string& path) {
  // The reader opens without blocking and takes only regular files.
  if (int error = reader_.Open(path); error != 0) return error;
  struct stat st {};
  if (::fstat(reader_.Fd(), &st) != 0) return errno;
  // FAT sizes are 32-bit.
  if (reader_.Size() > 0xFFFFFFFFull) return EFBIG;
  size_ = static_cast<uint32_t>(reader_.Size());
  modified_ = st.st_mtime;
  return 0;
}

int InputFile::Read(uint64_t offset, void* buffer, size_t length) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(reader_.Fd(), out + done, length - done, static_cast<off_t>(offset + done));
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
    ssize_t n = ::pread(reader_.Fd(), out + done, length - done, static_cast<off_t>(offset + done));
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
