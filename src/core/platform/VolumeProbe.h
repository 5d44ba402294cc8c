#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tk6200 {

// What the card list shows of a volume.
struct VolumeIdentity {
  std::string label;       // empty when the volume has none
  std::string fileSystem;  // "FAT32", "FAT16", "FAT12", or the prober's type ("exfat", ...)
};

// Our own look at a boot sector (at least 512 bytes), for volumes libblkid does not
// recognise: FAT32 when the 16-bit FAT size is 0, "FAT32" stands at offset 82 and the
// sector ends with 0x55 0xAA. The label is the one at offset 71 when the extended boot
// signature (0x29) is present, trailing blanks trimmed; "NO NAME" is none.
std::optional<VolumeIdentity> ProbeFat32BootSector(const uint8_t* sector, size_t size);

// Label and file-system name of the volume at path: libblkid first, then the boot-sector
// probe. Both parts are empty when the volume cannot be read (no medium, no such path)
// or nothing is recognised.
VolumeIdentity ProbeVolume(const std::string& path);

// The sector at which the volume at path starts on its disk (what a new boot sector gives
// as its hidden sectors): a partition's start as the system reports it; 0 for an image,
// a whole disk, or when the system does not say.
uint32_t PartitionStartSector(const std::string& path);

}  // namespace tk6200
