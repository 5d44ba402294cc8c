#include "platform/RegularFileReader.h"

#include <cerrno>
#include <utility>

#include "platform/FileSystemCalls.h"

namespace tk6200 {

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::_close(fd_);
}

RegularFileReader::RegularFileReader(RegularFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFileReader& RegularFileReader::operator=(RegularFileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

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

int RegularFileReader::ReadAll(std::vector<uint8_t>& bytes, std::size_t maxBytes) {
  bytes.clear();
  if (fd_ < 0) return EBADF;
  if (size_ > maxBytes) return EFBIG;
  // One byte more than allowed shows a file that grew after it was opened.
  bytes.resize(static_cast<std::size_t>(size_) + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return error;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != size_) {
    bytes.clear();
    return done > maxBytes ? EFBIG : EIO;
  }
  bytes.resize(done);
  return 0;
}

}  // namespace tk6200
