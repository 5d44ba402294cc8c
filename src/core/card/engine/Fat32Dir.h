#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tk6200 {

class Fat32DiskCls;

// One raw 32-byte directory entry and a directory cluster cut into them.
using Fat32Slot = std::array<uint8_t, 32>;
using Fat32SlotList = std::vector<Fat32Slot>;

inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrLongName = 0x0F;
inline constexpr uint8_t kSlotEnd = 0x00;
inline constexpr uint8_t kSlotDeleted = 0xE5;

// The readable form of one slot.
struct Fat32EntryRec {
  Fat32Slot raw{};
  // 8.3 name with its dot, or this long-name entry's piece of the long name.
  std::string name;
  bool isLongName = false;
  uint32_t sequenceNumber = 0;
  uint32_t firstCluster = 0;
  bool isVolumeLabel = false;
  bool isSubdirectory = false;
};

// A directory of a mounted card; holds one cluster's buffer for its users.
class Fat32DataCls {
 public:
  Fat32DataCls(Fat32DiskCls& disk, uint32_t clusterBytes);
  virtual ~Fat32DataCls() = default;

  uint32_t FirstCluster() const { return firstCluster_; }
  uint32_t ClusterBytes() const { return clusterBytes_; }

 protected:
  std::vector<uint8_t> clusterBuffer_;
  uint32_t firstCluster_ = 0;
  uint32_t clusterBytes_ = 0;
  Fat32DiskCls& disk_;
};

// The root directory's first cluster as a slot list, with the operations that put
// PROFILE.INI first and clear everything else.
class Fat32DirCls : public Fat32DataCls {
 public:
  Fat32DirCls(Fat32DiskCls& disk, uint32_t clusterBytes);
  ~Fat32DirCls() override = default;

  // Fills the slot list from the root directory's first cluster; always true (the
  // list is empty when the read failed).
  bool Load(uint32_t firstCluster);
  // Slots of one cluster: the root directory's first for 0, else data cluster `cluster`.
  Fat32SlotList ReadEntries(uint32_t cluster);
  // Writes the slot list back as the root directory's first cluster.
  bool WriteRootDir();

  static Fat32EntryRec ParseEntry(const Fat32Slot& slot);
  static bool IsDotEntry(const Fat32EntryRec& record);
  // A slot whose name starts with PROFILE, in any letter case.
  static bool IsProfileSlot(const Fat32Slot& slot);

  // Profile-first re-ordering.
  bool PlaceProfileFirst(const std::string& profile);
  bool RemoveAllButProfile(const std::string& profile);
  uint32_t RemoveEntriesAfter(Fat32SlotList& slots, size_t start);
  bool MoveFatForFile(const std::string& name);
  bool MoveFirstCluster(Fat32Slot& slot);

  // Chain operations on the mounted FAT.
  uint32_t FreeChain(uint32_t first);
  std::optional<uint32_t> LowestFreeCluster(uint32_t below) const;

  Fat32SlotList& Slots() { return slots_; }
  const Fat32SlotList& Slots() const { return slots_; }

 private:
  std::optional<size_t> FindProfileSlot() const;
  uint32_t ClearSlots(Fat32SlotList& slots, size_t from, std::set<uint32_t>& visited,
                      bool* reachedEnd);
  uint32_t ClearSubdirectory(uint32_t first, std::set<uint32_t>& visited);
  std::set<uint32_t> RootChain() const;

  Fat32SlotList slots_;
  // Set by RemoveEntriesAfter when a folder to be cleared could not be read.
  bool folderUnread_ = false;
};

}  // namespace tk6200
