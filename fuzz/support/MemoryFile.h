#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk6200::fuzz {

// A file with a path but no place on disk, for readers and writers that take only a
// path. Each run replaces its content, so one object serves a whole fuzzing process.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // A path that opens this file (through /proc/self/fd).
  const std::string& Path() const { return path_; }
  // Replaces the whole content.
  void Write(const uint8_t* data, std::size_t size);
  // The whole content, as the last writer left it.
  std::vector<uint8_t> Read() const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace tk6200::fuzz
