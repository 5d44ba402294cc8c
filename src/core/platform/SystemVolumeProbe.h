#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tk6200 {

// What the card list shows of a volume.
struct VolumeIdentity {
  std::string label;       // empty when the volume has none
  std::string fileSystem;  // "FAT32", "FAT16", "FAT12", or the prober's type ("exfat", ...)
};

// Label and file-system name of the volume at path as the system sees it (libblkid on
// Linux, the volume information of a drive on Windows); none when the system has no
// answer and the caller may look at the boot sector itself. A Windows drive always has
// an answer, empty when the drive cannot be read.
std::optional<VolumeIdentity> SystemVolumeIdentity(const std::string& path);

// The first 512 bytes of the volume at path; none when they cannot be read.
std::optional<std::array<uint8_t, 512>> ReadFirstSector(const std::string& path);

// The sector at which the volume at path starts on its disk (what a new boot sector gives
// as its hidden sectors): a partition's start as the system reports it; 0 for an image,
// a whole disk, or when the system does not say.
uint32_t PartitionStartSector(const std::string& path);

}  // namespace tk6200
