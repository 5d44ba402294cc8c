/*
 * Feeds up to three pieces into one SHA-256, in a fixed order: the device size, the head of the
 * card and, when the head decodes to a plausible FAT volume, the start of the root folder's
 * cluster. A card without such a volume still gets a digest from the first two.
 */
#include "card/pipeline/CardFingerprint.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/Sha256.h"
#include "card/fat/BootSector.h"
#include "device/BlockDevice.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {
namespace {

constexpr uint64_t kHeadBytes = 64 * 1024;
constexpr uint64_t kMostRootBytes = 256 * 1024;

// The bytes at offset, as far as the device has them.
std::vector<uint8_t> ReadUpTo(BlockDevice& device, uint64_t offset, uint64_t length) {
  // The request is clipped to the device: 65,536 bytes asked at offset 65,536 of a 100,000-byte
  // image give 34,464.
  const uint64_t size = device.Size();
  if (offset >= size) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(length, size - offset)));
  size_t done = 0;
  // A failed read drops even the bytes it delivered, so a partial read never enters the digest.
  if (device.ReadAt(offset, bytes.data(), bytes.size(), &done) != 0) done = 0;
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::string TakeCardFingerprint(const std::string& root) {
  OpenResult opened = OpenCardDevice(root, false);
  if (!opened.device) return {};
  BlockDevice& device = *opened.device;
  Sha256 digest;
  const uint64_t size = device.Size();
  digest.Update(&size, sizeof size);
  const std::vector<uint8_t> head = ReadUpTo(device, 0, kHeadBytes);
  digest.Update(head.data(), head.size());
  if (head.size() >= fat::kSectorBytes) {
    const fat::BootSector boot = fat::DecodeBootSector(head.data());
    if (fat::IsPlausibleFatVolume(boot) && boot.IsDataCluster(boot.rootCluster)) {
      // Widened before the multiplication, because byte offsets outgrow 32 bits: sector 8,388,608
      // of 512 bytes starts at byte 4,294,967,296.
      const uint64_t offset =
          static_cast<uint64_t>(boot.ClusterFirstSector(boot.rootCluster)) * boot.SectorBytes();
      const std::vector<uint8_t> rootFolder =
          ReadUpTo(device, offset, std::min<uint64_t>(boot.ClusterBytes(), kMostRootBytes));
      digest.Update(rootFolder.data(), rootFolder.size());
    }
  }
  device.Close();
  return Sha256::Hex(digest.Finish());
}

}  // namespace tk6200
