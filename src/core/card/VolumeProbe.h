#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/SystemVolumeProbe.h"

namespace tk6200 {

// Our own look at a boot sector (at least 512 bytes), for volumes the system does not
// recognise: FAT32 when the 16-bit FAT size is 0, "FAT32" stands at offset 82 and the
// sector ends with 0x55 0xAA. The label is the one at offset 71 when the extended boot
// signature (0x29) is present, trailing blanks trimmed; "NO NAME" is none.
std::optional<VolumeIdentity> ProbeFat32BootSector(const uint8_t* sector, size_t size);

// Label and file-system name of the volume at path: the system's answer first, then the
// boot-sector probe. Both parts are empty when the volume cannot be read (no medium, no
// such path) or nothing is recognised.
VolumeIdentity ProbeVolume(const std::string& path);

}  // namespace tk6200
