#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "card/fat/FatFormat.h"

namespace tk6200::fat {

// One raw 32-byte directory entry, and a directory cluster cut into them.
using Slot = std::array<uint8_t, kSlotBytes>;
using SlotList = std::vector<Slot>;

// The readable form of one slot on its own, without its neighbours.
struct SlotRecord {
  Slot raw{};
  // 8.3 name with its dot, or this long-name entry's piece of the long name.
  std::string name;
  bool isLongName = false;
  uint32_t sequenceNumber = 0;
  uint32_t firstCluster = 0;
  bool isVolumeLabel = false;
  bool isSubdirectory = false;
};

// The 8.3 name is read skipping every byte up to 0x20, with a dot before the first
// kept extension byte; a long-name piece reads as the low bytes of its units.
SlotRecord ParseSlot(const Slot& slot);
// The "." or ".." entry of a folder.
bool IsDotRecord(const SlotRecord& record);
// The first cluster stored in a short entry.
uint32_t SlotFirstCluster(const uint8_t* slot);
void SetSlotFirstCluster(uint8_t* slot, uint32_t cluster);
// Cuts bytes into slots; a tail shorter than a slot is dropped.
SlotList CutIntoSlots(const uint8_t* bytes, size_t length);

}  // namespace tk6200::fat
