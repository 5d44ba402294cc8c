#pragma once

#include <cstdint>
#include <vector>

namespace tk6200 {

class Fat32DiskCls;

// The whole first FAT of a mounted card in memory, entry N at index N. Entries are
// kept with all 32 bits; a chain walk treats any value at or above the entry count as
// its end.
class Fat32TblCls {
 public:
  explicit Fat32TblCls(Fat32DiskCls& disk);
  virtual ~Fat32TblCls() = default;

  // Reads the first FAT in one transfer; the list stays empty when that fails.
  bool ReadFat();
  std::vector<uint32_t>& Entries() { return entries_; }
  const std::vector<uint32_t>& Entries() const { return entries_; }
  uint32_t EntryCount() const { return entryCount_; }
  // Writes the list to every FAT copy, then brings the FSInfo sector up to date.
  // True when every copy was written.
  bool WriteFat();
  // How many FAT copies the last WriteFat put on the card.
  uint32_t CopiesWritten() const { return copiesWritten_; }

  // Free clusters of the data area and the lowest of them (0xFFFFFFFF when none).
  uint32_t CountFreeClusters() const;
  uint32_t FirstFreeCluster() const;

 private:
  void UpdateFsInfo();

  std::vector<uint32_t> entries_;
  uint32_t entryCount_ = 0;
  Fat32DiskCls& disk_;
  uint32_t copiesWritten_ = 0;
};

}  // namespace tk6200
