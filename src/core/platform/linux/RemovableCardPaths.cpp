#include "platform/RemovableCardPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

bool IsRemovable(const fs::path& disk) {
  std::ifstream in(disk / "removable");
  int value = 0;
  return (in >> value) && value == 1;
}

// Optical drives call themselves removable too, but are no card readers: SCSI peripheral
// type 5, or the SCSI CD-ROM major number 11.
bool IsOpticalDrive(const fs::path& disk) {
  constexpr int kScsiTypeCdRom = 5;
  constexpr int kScsiCdRomMajor = 11;
  std::ifstream type(disk / "device" / "type");
  int value = -1;
  if ((type >> value) && value == kScsiTypeCdRom) return true;
  std::ifstream dev(disk / "dev");
  int major = -1;
  return (dev >> major) && major == kScsiCdRomMajor;
}

std::vector<std::string> SortedNames(const fs::path& folder, bool partitionsOnly) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // An entry that cannot be looked at is skipped; it must not end the walk.
    std::error_code entryError;
    if (!it->is_directory(entryError)) continue;
    if (partitionsOnly && !fs::exists(it->path() / "partition", entryError)) continue;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> RemovableCardPaths(const SystemRoots& roots) {
  std::vector<std::string> paths;
  fs::path block = fs::path(roots.sysfs) / "block";
  for (const auto& disk : SortedNames(block, false)) {
    if (!IsRemovable(block / disk) || IsOpticalDrive(block / disk)) continue;
    // The disk itself (a card without a partition table, or a reader without a card)
    // and every partition on it.
    paths.push_back(roots.dev + "/" + disk);
    for (const auto& partition : SortedNames(block / disk, true))
      paths.push_back(roots.dev + "/" + partition);
  }
  return paths;
}

}  // namespace tk6200
