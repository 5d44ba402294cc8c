/*
 * Reads single directory slots without their neighbours, so long-name pieces are neither joined
 * nor checked against a short entry.
 */
#include "card/fat/SlotRecord.h"

#include <cstring>

#include "card/fat/LittleEndian.h"

namespace tk6200::fat {

uint32_t SlotFirstCluster(const uint8_t* slot) {
  return (static_cast<uint32_t>(GetLe16(slot + 20)) << 16) | GetLe16(slot + 26);
}

void SetSlotFirstCluster(uint8_t* slot, uint32_t cluster) {
  // The number is split in two: cluster 0x00012345 puts 0x2345 at byte 26 and 0x0001 at byte 20.
  PutLe16(slot + 26, static_cast<uint16_t>(cluster & 0xFFFF));
  PutLe16(slot + 20, static_cast<uint16_t>(cluster >> 16));
}

SlotRecord ParseSlot(const Slot& slot) {
  SlotRecord record;
  record.raw = slot;
  uint8_t attribute = slot[11];
  // The attribute alone does not decide: the cluster field must be zero and the last two units not
  // both zero. Otherwise the slot is read as a short entry.
  record.isLongName = attribute == kAttrLongName && GetLe16(&slot[26]) == 0 &&
                      (slot[28] | slot[29] | slot[30] | slot[31]) != 0;
  if (record.isLongName) {
    record.sequenceNumber = slot[0] & kLongNameOrderMask;
    for (size_t offset : kLongNameUnitOffsets) {
      if (slot[offset] == 0) break;
      record.name += static_cast<char>(slot[offset]);
    }
    return record;
  }
  record.firstCluster = SlotFirstCluster(slot.data());
  bool dotPut = false;
  for (size_t i = 0; i < kShortNameBytes; ++i) {
    if (slot[i] <= 0x20) continue;
    if (i >= 8 && !dotPut) {
      record.name += '.';
      dotPut = true;
    }
    record.name += static_cast<char>(slot[i]);
  }
  record.isVolumeLabel = (attribute & kAttrVolumeLabel) != 0;
  // The dot test reads record.name, so it has to follow the loop that builds it.
  record.isSubdirectory = (attribute & kAttrDirectory) != 0 && !IsDotRecord(record);
  return record;
}

bool IsDotRecord(const SlotRecord& record) {
  return !record.isLongName && (record.name == "." || record.name == "..");
}

SlotList CutIntoSlots(const uint8_t* bytes, size_t length) {
  // Integer division drops the tail: 100 bytes give three slots.
  SlotList slots(length / kSlotBytes);
  for (size_t i = 0; i < slots.size(); ++i)
    std::memcpy(slots[i].data(), bytes + i * kSlotBytes, kSlotBytes);
  return slots;
}

}  // namespace tk6200::fat
