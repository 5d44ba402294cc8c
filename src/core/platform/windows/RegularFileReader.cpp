#include "platform/RegularFileReader.h"

#include <cerrno>

#include "platform/FileSystemCalls.h"

namespace tk6200 {

int RegularFileReader::Open(const std::string& path) {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  size_ = 0;
  if (path.empty()) return ENOENT;
  // A folder cannot be opened as a file here: look first, so that it is told apart.
  struct stat st {};
  if (StatPath(path, &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  const int fd = OpenPath(path, O_RDONLY);
  if (fd < 0) return errno;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::_close(fd);
    return error;
  }
  // Devices (NUL, CON) and pipes are no files to read a card's input from.
  if (!S_ISREG(st.st_mode)) {
    ::_close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return 0;
}

}  // namespace tk6200
