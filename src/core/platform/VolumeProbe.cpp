/*
 * Works out a volume's label and file-system name in two stages. ProbeVolume takes the first stage
 * that yields a value: libblkid, then a direct read of the first sector, decoded as FAT32 only.
 * Each stage opens the path itself and signals no answer with nullopt, which ends as two empty
 * strings when both give none.
 */
#include "platform/VolumeProbe.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "card/fat/BootSector.h"

namespace tk6200 {
namespace {

constexpr size_t kSectorBytes = fat::kSectorBytes;

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The text belongs to the probe, so it is copied into a string before blkid_free_probe releases
// it. A missing value, such as no label, becomes an empty string.
std::string ProbeValue(blkid_probe probe, const char* name) {
  const char* value = nullptr;
  if (blkid_probe_lookup_value(probe, name, &value, nullptr) != 0 || value == nullptr) return {};
  return value;
}

// FAT volumes are named by their FAT width; everything else by the prober's type.
std::string FileSystemName(const std::string& type, const std::string& version) {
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
  std::optional<VolumeIdentity> info;
  // Zero means one clear result; nothing found, conflicting signatures and errors are nonzero and
  // leave info empty, so ProbeVolume goes on to the boot sector.
  if (blkid_do_safeprobe(probe) == 0) {
    std::string type = ProbeValue(probe, "TYPE");
    if (!type.empty())
      info = VolumeIdentity{ProbeValue(probe, "LABEL"),
                            FileSystemName(type, ProbeValue(probe, "VERSION"))};
  }
  blkid_free_probe(probe);
  return info;
}

std::optional<VolumeIdentity> ProbeOwnBootSector(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting, for example on a FIFO that has no writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::array<uint8_t, kSectorBytes> sector{};
  ssize_t n = ::pread(fd, sector.data(), sector.size(), 0);
  ::close(fd);
  // A short read, as from a 100-byte image, is no sector to decode.
  if (n != static_cast<ssize_t>(sector.size())) return std::nullopt;
  return ProbeFat32BootSector(sector.data(), sector.size());
}

}  // namespace

std::optional<VolumeIdentity> ProbeFat32BootSector(const uint8_t* sector, size_t size) {
  if (sector == nullptr || size < kSectorBytes) return std::nullopt;
  fat::BootSector boot = fat::DecodeBootSector(sector);
  if (boot.fatSize16 != 0) return std::nullopt;  // FAT12/16 keep their FAT size here
  if (boot.signatureWord != fat::kBootSignature) return std::nullopt;
  if (boot.rawTypeText.compare(0, 5, "FAT32") != 0) return std::nullopt;
  VolumeIdentity info{"", "FAT32"};
  if (boot.extBootSignature == fat::kExtendedBootSignature) {
    std::string label = TrimTrailingBlanks(boot.rawBootLabel);
    // Trimming comes first, so the blank-padded "NO NAME    " also matches and leaves the label
    // empty.
    if (label != "NO NAME") info.label = label;
  }
  return info;
}

VolumeIdentity ProbeVolume(const std::string& path) {
  if (auto info = ProbeWithBlkid(path)) return *info;
  if (auto info = ProbeOwnBootSector(path)) return *info;
  return {};
}

}  // namespace tk6200
