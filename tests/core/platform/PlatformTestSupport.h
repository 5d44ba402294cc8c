#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tk6200::test {

inline bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null") == 0;
}

// Bytes that differ from sector to sector, so that a transfer to the wrong place shows.
inline std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t length) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// A sparse file of the given size.
inline void MakeEmptyImage(const std::string& path, uint64_t size) {
  WriteBytes(path, {});
  // 64-bit sizes on every system (MinGW's truncate takes a 32-bit length).
  std::filesystem::resize_file(path, size);
}

// mkfs.fat on a new image; false when the tool is missing or fails.
inline bool MakeFatImage(const std::string& path, uint64_t size, int fatBits,
                         const std::string& label) {
  MakeEmptyImage(path, size);
  std::string command = "mkfs.fat -F " + std::to_string(fatBits);
  if (!label.empty()) command += " -n " + ShellQuote(label);
  return RunCommand(command + " " + ShellQuote(path) + " >/dev/null") == 0;
}

// A loop device over an image, detached again (and unmounted) on every path out.
class LoopDevice {
 public:
  // Empty path when the machine gives no loop device (not root, no losetup, no loop
  // support); the test then skips.
  explicit LoopDevice(const std::string& image, const std::string& extraOptions = "") {
    if (::geteuid() != 0 || !HaveTool("losetup")) return;
    std::string out;
    if (RunCommand("losetup -f --show " + extraOptions + " " + ShellQuote(image), &out) != 0)
      return;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) path_ = out;
  }
  ~LoopDevice() {
    // What the code under test has unmounted already just fails to unmount here.
    for (auto it = mountPoints_.rbegin(); it != mountPoints_.rend(); ++it)
      RunCommand("umount " + ShellQuote(*it));
    if (!path_.empty()) RunCommand("losetup -d " + ShellQuote(path_));
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& Path() const { return path_; }
  // Mounts the device with the given type; false when the kernel cannot.
  bool Mount(const std::string& type, const std::string& mountPoint) {
    if (RunCommand("mount -t " + type + " " + ShellQuote(path_) + " " + ShellQuote(mountPoint)) !=
        0)
      return false;
    mountPoints_.push_back(mountPoint);
    return true;
  }
  // Binds a folder of the mounted device onto another mount point.
  bool Bind(const std::string& from, const std::string& mountPoint) {
    if (RunCommand("mount --bind " + ShellQuote(from) + " " + ShellQuote(mountPoint)) != 0)
      return false;
    mountPoints_.push_back(mountPoint);
    return true;
  }

 private:
  std::string path_;
  std::vector<std::string> mountPoints_;
};

}  // namespace tk6200::test
