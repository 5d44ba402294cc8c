#pragma once

// Small file helpers of this module: plain descriptors, because the list reads
// thousands of files and iostream set-up would cost more than the reads themselves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tk6200 {

// An open file descriptor, closed with the object.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Closes now; false when the close reports an error (a late write failure).
  bool Close();

 private:
  int fd_ = -1;
};

// Opens for binary reading; never blocks on a FIFO.
FileDescriptor OpenForReading(const std::string& path);

// Reads until `size` bytes or the end of the file; the count read (errors end it early).
std::size_t ReadUpTo(int fd, void* buffer, std::size_t size);

// Writes all bytes; false on any failure or short write.
bool WriteAll(int fd, const void* data, std::size_t size);

// Writes a whole text to a new file that replaces `path` only when it is complete and on
// the disk; with replaceExisting false an existing file fails the write. A failure leaves
// an existing file as it was.
bool WriteWholeFile(const std::string& path, const std::string& content,
                    bool replaceExisting = true);

// Whether two paths name the same file (device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

// Reads up to `size` leading bytes of a file; the count read, 0 when it cannot be opened.
std::size_t ReadLeadingBytes(const std::string& path, void* buffer, std::size_t size);

// How far a copy is: bytes of the source done (copied, or passed over as a hole) of
// all it copies. Rising; the last call of a complete copy has done == total.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Copies the source's bytes from `sourceOffset` to its end into the target at
// `targetOffset`. Holes of a regular source stay holes in a regular target, so the bytes
// read back are identical while only data is moved. False on any read or write failure.
bool CopyFileTail(int source, uint64_t sourceOffset, int target, uint64_t targetOffset,
                  const CopyProgress& progress = {});

}  // namespace tk6200
