#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/SectorIo.h"

namespace tk6200::fat {

// A FAT32 volume opened for work: its boot sector, its allocation table and its whole
// root directory, read through one sector access that outlives it. The card session,
// the root-folder copy and the readiness check mount through it, so all three accept
// and refuse the same volumes.
class MountedVolume {
 public:
  enum class Status {
    kMounted,
    kNotFat32,     // Fault() says why (the mountability test)
    kReadFailed,   // a sector of the boot sector or the root directory could not be read
    kRootDamaged,  // the root directory's chain is broken or too long
  };

  MountedVolume() = default;
  // The table and the root directory refer to the boot sector held here.
  MountedVolume(const MountedVolume&) = delete;
  MountedVolume& operator=(const MountedVolume&) = delete;

  // Reads and decodes sector 0, applies the mountability test for a device of
  // deviceBytes, then loads the root directory.
  Status Mount(SectorIo& io, uint64_t deviceBytes);
  // For a caller that read and judged the boot sector itself (with its own log lines):
  // takes it as it is and loads the root directory.
  Status MountChecked(SectorIo& io, const BootSector& boot);
  // Drops the table and the root directory; the boot sector stays readable.
  void Unmount();

  // Replaces the boot sector without mounting (a session that only checked it).
  void SetBoot(const BootSector& boot);

  bool IsMounted() const { return root_ != nullptr; }
  const BootSector& Boot() const { return boot_; }
  // The table is there once the boot sector passed, also when the root directory then
  // failed (a check still counts free clusters); the root only when mounted.
  AllocationTable* Table() const { return table_.get(); }
  Directory* Root() const { return root_.get(); }
  // Why Mount found no usable FAT32 volume; empty otherwise.
  const std::string& Fault() const { return fault_; }

 private:
  BootSector boot_;
  std::string fault_;
  std::unique_ptr<AllocationTable> table_;
  std::unique_ptr<Directory> root_;
};

}  // namespace tk6200::fat
