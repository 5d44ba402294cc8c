/*
 * Identifies a volume from its content and its place on the disk. libblkid supplies label and file
 * system name, a plain read supplies the first sector, and sysfs supplies the partition start.
 * Each lookup opens or examines the path afresh, and failure shows as an empty optional or, for
 * the start sector, as 0.
 */
#include "platform/SystemVolumeProbe.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace tk6200 {
namespace {

// The value belongs to the probe, so it is copied into a string before the probe is freed. A
// missing tag, such as the label of an unnamed card, gives an empty string.
std::string ProbeValue(blkid_probe probe, const char* name) {
  const char* value = nullptr;
  if (blkid_probe_lookup_value(probe, name, &value, nullptr) != 0 || value == nullptr) return {};
  return value;
}

// FAT volumes are named by their FAT width; everything else by the prober's type.
std::string FileSystemName(const std::string& type, const std::string& version) {
  // Type "vfat" with version "FAT32" becomes "FAT32"; "exfat" stays "exfat".
  if (type == "vfat" && (version == "FAT32" || version == "FAT16" || version == "FAT12"))
    return version;
  return type;
}

std::optional<VolumeIdentity> ProbeWithBlkid(const std::string& path) {
  blkid_probe probe = blkid_new_probe_from_filename(path.c_str());
  if (probe == nullptr) return std::nullopt;
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe,
                                    BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
  // Only the file systems a memory card may carry are named: the other probers (RAID,
  // ZFS labels) read up to a megabyte, at both ends of the card, on every card operation.
  static const char* const kCardFileSystems[] = {"vfat", "exfat", "ntfs",    "ext2",    "ext3",
                                                 "ext4", "hfs",   "hfsplus", "apfs",    "btrfs",
                                                 "xfs",  "f2fs",  "udf",     "iso9660", nullptr};
  blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN,
                                      const_cast<char**>(kCardFileSystems));
  std::optional<VolumeIdentity> info;
  // Zero means one unambiguous match. Nothing found, conflicting signatures and read errors all
  // leave info empty.
  if (blkid_do_safeprobe(probe) == 0) {
    std::string type = ProbeValue(probe, "TYPE");
    if (!type.empty())
      info = VolumeIdentity{ProbeValue(probe, "LABEL"),
                            FileSystemName(type, ProbeValue(probe, "VERSION"))};
  }
  blkid_free_probe(probe);
  return info;
}

}  // namespace

std::optional<std::array<uint8_t, 512>> ReadFirstSector(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; the pread then fails on it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::array<uint8_t, 512> sector{};
  ssize_t n = ::pread(fd, sector.data(), sector.size(), 0);
  ::close(fd);
  // A file shorter than 512 bytes gives a short read and counts as having no first sector.
  if (n != static_cast<ssize_t>(sector.size())) return std::nullopt;
  return sector;
}

uint32_t PartitionStartSector(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return 0;
  std::ifstream in("/sys/dev/block/" + std::to_string(::major(st.st_rdev)) + ":" +
                   std::to_string(::minor(st.st_rdev)) + "/start");
  unsigned long long start = 0;
  // A whole disk has no "start" file in sysfs, so it yields 0, as does a start that does not fit
  // 32 bits.
  if (!(in >> start) || start > 0xFFFFFFFFull) return 0;
  return static_cast<uint32_t>(start);
}

std::optional<VolumeIdentity> SystemVolumeIdentity(const std::string& path) {
  return ProbeWithBlkid(path);
}

}  // namespace tk6200
