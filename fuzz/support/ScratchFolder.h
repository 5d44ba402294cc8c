#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk6200::fuzz {

// A folder of this fuzzing process in memory (/dev/shm, else $TMPDIR or /tmp), for the
// code that only works on real files: writers that put a temporary file beside their
// target and rename it, and the card checks that look at a path. Removed with its files
// when the process ends normally.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Replaces the file's whole content (creating it).
  void Write(const std::string& name, const uint8_t* data, std::size_t size) const;
  // The whole content; empty when the file does not exist.
  std::vector<uint8_t> Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void Remove(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace tk6200::fuzz
