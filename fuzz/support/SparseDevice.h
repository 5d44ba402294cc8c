#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/BlockDevice.h"

namespace tk6200::fuzz {

// A volume in memory that holds only the pages written to it: everything else reads as
// zero, so a FAT32 volume of 65525 clusters and more costs what its few used sectors
// cost. Writes of zeros to pages never written cost nothing. Pages are kept for the next
// run, so a fuzzing process does not allocate them again and again.
class SparseDevice {
 public:
  static constexpr std::size_t kPageBytes = 4096;

  // Forgets every page; the volume reads as zero and has the given size.
  void Reset(uint64_t sizeBytes);
  uint64_t Size() const { return size_; }

  // Whole transfers within the volume; false when the range leaves it.
  bool Read(uint64_t offset, void* buffer, std::size_t length) const;
  bool Write(uint64_t offset, const void* buffer, std::size_t length);

  // This volume becomes a copy of other.
  void CopyFrom(const SparseDevice& other);
  // Whether both hold the same bytes everywhere outside [from, to).
  bool SameOutside(const SparseDevice& other, uint64_t from, uint64_t to) const;
  // Writes the volume to a sparse file of its size; false on failure.
  bool SaveTo(const std::string& path) const;

  // A handle on this volume as the card code opens it (lock, flush and close do
  // nothing); it must not outlive the volume.
  std::unique_ptr<BlockDevice> Open();

 private:
  using Page = std::array<uint8_t, kPageBytes>;
  Page* Find(uint64_t page) const;
  Page& Make(uint64_t page);

  uint64_t size_ = 0;
  std::unordered_map<uint64_t, Page*> pages_;
  std::vector<std::unique_ptr<Page>> store_;
  std::vector<Page*> spare_;
};

}  // namespace tk6200::fuzz
