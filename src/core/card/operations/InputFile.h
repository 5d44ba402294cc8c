#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/RegularFileReader.h"

namespace tk6200 {

// A file the user gave as input (profile, play list, firmware image), opened read-only
// without blocking, so that a named pipe or a device can never hang us, and accepted
// only when it is a regular file.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // 0, or an errno value: EISDIR for a folder, EINVAL for anything else that is no
  // regular file, EFBIG beyond what a FAT file holds.
  int Open(const std::string& path);
  // Reads exactly length bytes at offset; EIO when the file became shorter.
  int Read(uint64_t offset, void* buffer, size_t length) const;
  // Reads up to length bytes at offset; the count read, or -1.
  long ReadSome(uint64_t offset, void* buffer, size_t length) const;
  uint32_t Size() const { return size_; }
  std::time_t Modified() const { return modified_; }

 private:
  RegularFileReader reader_;
  uint32_t size_ = 0;
  std::time_t modified_ = 0;
};

// Whether the path names a readable regular file (checked the same way, then closed).
int CheckInputFile(const std::string& path);

// Whether the file at path is what the card check accepts as PROFILE.INI (a collection of
// one to ten profiles) or as a play list: empty, or the message that says what is wrong
// and what to do. Called before the card is touched.
std::string CheckProfileCollectionInput(const std::string& path);
std::string CheckPlayListInput(const std::string& path);

}  // namespace tk6200
