/*
 * Opens a volume in stages, boot sector, test, table, root directory, and stops at the first that
 * fails. Each path unmounts before boot_ changes, because the table and directory refer to it.
 */
#include "card/fat/MountedVolume.h"

#include "card/fat/Mountability.h"

namespace tk6200::fat {

MountedVolume::Status MountedVolume::Mount(SectorIo& io, uint64_t deviceBytes) {
  Unmount();
  fault_.clear();
  Sector sector{};
  if (io.ReadSectors(0, 1, sector.data()) != 0) return Status::kReadFailed;
  boot_ = DecodeBootSector(sector.data());
  fault_ = CheckMountable(io, boot_, deviceBytes);
  if (!fault_.empty()) return Status::kNotFat32;
  return MountChecked(io, boot_);
}

MountedVolume::Status MountedVolume::MountChecked(SectorIo& io, const BootSector& boot) {
  Unmount();
  // Mount passes boot_ itself, which needs no copy.
  if (&boot != &boot_) boot_ = boot;
  table_ = std::make_unique<AllocationTable>(io, boot_);
  auto root = std::make_unique<Directory>(io, boot_, *table_);
  switch (root->Load(boot_.rootCluster)) {
    case DirLoad::kOk:
      break;
    case DirLoad::kReadFailed:
      return Status::kReadFailed;
    default:
      return Status::kRootDamaged;
  }
  // Published only after a complete load, so IsMounted stays false on failure while table_
  // remains.
  root_ = std::move(root);
  return Status::kMounted;
}

void MountedVolume::Unmount() {
  root_.reset();
  table_.reset();
}

void MountedVolume::SetBoot(const BootSector& boot) {
  Unmount();
  boot_ = boot;
}

}  // namespace tk6200::fat
