#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/SectorIo.h"
#include "support/SparseDevice.h"

namespace tk6200::fuzz {

// A volume read by the FAT model alone, without a card session: what the properties
// look at after an operation.
class VolumeView {
 public:
  explicit VolumeView(SparseDevice& volume);
  // Whether the boot sector decoded and the whole root directory was read.
  bool Ok() const { return loaded_; }
  const fat::BootSector& Boot() const { return boot_; }
  // The root directory's entries (valid when Ok()).
  fat::DirListing Root() const { return root_.List(); }
  std::optional<fat::DirEntry> Find(const std::string& name) const;
  // A file's bytes as its chain and size give them; nullopt when the chain is damaged
  // or too short for the size.
  std::optional<std::vector<uint8_t>> Content(const fat::DirEntry& entry);

 private:
  std::unique_ptr<BlockDevice> device_;
  fat::DeviceSectors io_;
  fat::BootSector boot_;
  fat::AllocationTable table_;
  fat::Directory root_;
  bool loaded_ = false;
};

}  // namespace tk6200::fuzz
