// The parts of RegularFileReader that every system shares; Open is per system, in
// platform/linux and platform/windows.
#include "platform/RegularFileReader.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tk6200 {

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

RegularFileReader::RegularFileReader(RegularFileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFileReader& RegularFileReader::operator=(RegularFileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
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
    if (n < 0 && errno == EINTR) continue;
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
