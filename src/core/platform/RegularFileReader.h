#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk6200 {

// Reads a file the user named only when it is a regular file: a FIFO, device or folder
// is refused without ever blocking on it. Errors are errno values, so that a missing
// file (ENOENT) can be told apart from one that exists but cannot be read.
class RegularFileReader {
 public:
  RegularFileReader() = default;
  ~RegularFileReader();
  RegularFileReader(RegularFileReader&& other) noexcept;
  RegularFileReader& operator=(RegularFileReader&& other) noexcept;
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  // Opens for reading: 0, or ENOENT, EACCES, EISDIR (a folder), EINVAL (another kind
  // of file) or any other errno value of the open.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The size of the opened file.
  uint64_t Size() const { return size_; }

  // Reads the whole file into bytes: 0, EFBIG when it holds more than maxBytes, or the
  // errno value of a failed read (EIO when the file changed size while being read).
  int ReadAll(std::vector<uint8_t>& bytes, std::size_t maxBytes);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace tk6200
