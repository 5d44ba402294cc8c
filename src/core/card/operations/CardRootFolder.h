#pragma once

#include <memory>
#include <optional>
#include <string>

#include "card/fat/AllocationTable.h"
#include "card/fat/Directory.h"
#include "card/fat/MountedVolume.h"
#include "card/fat/SectorIo.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// The root folder of a FAT32 card (block device or image), opened and locked once for
// one command: look a name up, then copy a host file in under it.
class CardRootFolder {
 public:
  CardRootFolder() = default;
  ~CardRootFolder();
  CardRootFolder(const CardRootFolder&) = delete;
  CardRootFolder& operator=(const CardRootFolder&) = delete;

  // Opens, locks and mounts the card; 0 or an errno value (EINVAL: not a FAT32 card
  // this program can write; EBUSY: in use).
  int Open(const std::string& root, bool readWrite = true,
           const DeviceOpener& opener = OpenCardDevice);
  // Whether the root directory holds a file or folder of that name (letter case ignored).
  bool Has(const std::string& cardName) const;
  // Writes the host file under cardName, replacing a file of that name. Clusters are
  // taken from the FSInfo hint on; every FAT copy and the FSInfo counts are kept right.
  // The writes are ordered so that a copy stopped anywhere leaves at most lost
  // clusters. 0, or ENOENT, EINVAL (a name FAT cannot hold, or no regular file), EISDIR
  // (a folder has the name), EACCES (the file on the card is read-only), ENOSPC (card
  // or root directory full; nothing is changed), EIO.
  int Copy(const std::string& hostPath, const std::string& cardName);
  // After Open gave EINVAL for the volume: why it is no FAT32 file system to write.
  const std::string& MountFault() const { return volume_.Fault(); }

 private:
  std::unique_ptr<BlockDevice> device_;
  bool locked_ = false;
  std::unique_ptr<fat::DeviceSectors> io_;
  fat::MountedVolume volume_;
};

// One open, one copy (see CardRootFolder::Copy).
int CopyFileToCardRoot(const std::string& root, const std::string& hostPath,
                       const std::string& cardName, const DeviceOpener& opener = OpenCardDevice);

// Whether the card's root directory holds a file or folder of that name (letter case
// ignored). False also when the card cannot be read.
bool CardRootHasFile(const std::string& root, const std::string& cardName);

}  // namespace tk6200
