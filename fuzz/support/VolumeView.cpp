/*
 * Reads a volume's root directory and file contents from its sectors. The constructor decodes
 * sector 0 and loads the root; lookups by name give nothing unless that succeeded. File contents
 * are fetched cluster by cluster along the entry's chain.
 */
#include "support/VolumeView.h"

#include <algorithm>

#include "card/fat/DirectoryNames.h"

namespace tk6200::fuzz {
namespace {

fat::BootSector ReadBoot(fat::SectorIo& io) {
  fat::Sector sector{};
  if (io.ReadSectors(0, 1, sector.data()) != 0) return {};
  return fat::DecodeBootSector(sector.data());
}

}  // namespace

VolumeView::VolumeView(SparseDevice& volume)
    : device_(volume.Open()),
      io_(*device_),
      boot_(ReadBoot(io_)),
      table_(io_, boot_),
      root_(io_, boot_, table_) {
  // The order matters: the root is loaded only once its first cluster is known to lie in the data
  // region.
  loaded_ = boot_.IsFat32() && boot_.IsDataCluster(boot_.rootCluster) &&
            root_.Load(boot_.rootCluster) == fat::DirLoad::kOk;
}

std::optional<fat::DirEntry> VolumeView::Find(const std::string& name) const {
  if (!loaded_) return std::nullopt;
  return root_.Find(fat::NameToUtf16(name));
}

std::optional<std::vector<uint8_t>> VolumeView::Content(const fat::DirEntry& entry) {
  std::vector<uint8_t> bytes;
  // An empty file returns before its first cluster is looked at.
  if (entry.size == 0) return bytes;
  const fat::ChainWalk chain = table_.Chain(entry.firstCluster);
  if (!chain.Ok()) return std::nullopt;
  std::vector<uint8_t> cluster(boot_.ClusterBytes());
  for (uint32_t number : chain.clusters) {
    if (bytes.size() >= entry.size) break;
    if (io_.ReadSectors(boot_.ClusterFirstSector(number), boot_.sectorsPerCluster,
                        cluster.data()) != 0)
      return std::nullopt;
    bytes.insert(bytes.end(), cluster.begin(), cluster.end());
  }
  if (bytes.size() < entry.size) return std::nullopt;
  // Drops the last cluster's slack: 5000 bytes in 4096-byte clusters read 8192, then shrink to
  // 5000.
  bytes.resize(entry.size);
  return bytes;
}

}  // namespace tk6200::fuzz
