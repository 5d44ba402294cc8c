/*
 * Identifies a volume by asking the system first and decoding the boot sector only when the system
 * has no answer.
 */
#include "card/VolumeProbe.h"

#include "card/fat/BootSector.h"

namespace tk6200 {
namespace {

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::optional<VolumeIdentity> ProbeFat32BootSector(const uint8_t* sector, size_t size) {
  // The decoder is given no size, so short or null input must be turned away before it.
  if (sector == nullptr || size < fat::kSectorBytes) return std::nullopt;
  fat::BootSector boot = fat::DecodeBootSector(sector);
  if (boot.fatSize16 != 0) return std::nullopt;  // FAT12/16 keep their FAT size here
  if (boot.signatureWord != fat::kBootSignature) return std::nullopt;
  if (boot.rawTypeText.compare(0, 5, "FAT32") != 0) return std::nullopt;
  VolumeIdentity info{"", "FAT32"};
  if (boot.extBootSignature == fat::kExtendedBootSignature) {
    std::string label = TrimTrailingBlanks(boot.rawBootLabel);
    // The comparison relies on the trimming: a blank-padded "NO NAME    " matches only once its
    // padding is gone.
    if (label != "NO NAME") info.label = label;
  }
  return info;
}

VolumeIdentity ProbeVolume(const std::string& path) {
  // An identity from the system is final, even with an empty label; the boot sector does not fill
  // it in.
  if (auto info = SystemVolumeIdentity(path)) return *info;
  if (auto sector = ReadFirstSector(path)) {
    if (auto info = ProbeFat32BootSector(sector->data(), sector->size())) return *info;
  }
  return {};
}

}  // namespace tk6200
