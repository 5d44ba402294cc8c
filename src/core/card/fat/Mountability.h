#pragma once

#include <cstdint>
#include <string>

#include "card/fat/BootSector.h"
#include "card/fat/SectorIo.h"

namespace tk6200::fat {

// Why the volume whose boot sector is `boot` is no FAT32 file system with 512-byte
// sectors that this program may read or write; empty when it is one. The one test that
// the card check and every writer use: a plausible boot sector, FAT32 by its cluster
// count, FATs large enough for every cluster, a root cluster in the data area, a volume
// that fits the device (`deviceBytes`), an active FAT that exists, and a backup boot
// sector (when there is a valid one) that agrees on the geometry.
std::string CheckMountable(SectorIo& io, const BootSector& boot, uint64_t deviceBytes);

}  // namespace tk6200::fat
