// Raw write of a firmware image at card sector 4096, past the file system.
#include "card/operations/FirmwareTransfer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "card/operations/CardMessages.h"
#include "card/operations/InputFile.h"

namespace tk6200 {
namespace {

constexpr int64_t kFirmwareCardSector = 4096;
constexpr size_t kChunkBytes = 1024;
constexpr unsigned long kMostFirmwareBytes = 262144;

// Tells where the range of volume sectors [first, end) lies over the file system: the
// card must then be formatted before it records again.
void ReportOverlap(CardSession& session, uint64_t first, uint64_t end) {
  const fat::BootSector& b = session.Boot();
  if (!b.IsFat32() || b.sectorsPerCluster == 0) return;
  auto overlaps = [&](uint64_t from, uint64_t to) { return first < to && from < end; };
  if (overlaps(0, b.reservedSectors))
    session.LogMessage("The firmware range overlaps the boot sectors of the file system.\n");
  if (overlaps(b.reservedSectors, b.firstDataSector))
    session.LogMessage("The firmware range overlaps the FAT.\n");
  if (end <= b.firstDataSector) return;
  uint64_t lowCluster =
      2 + (std::max<uint64_t>(first, b.firstDataSector) - b.firstDataSector) / b.sectorsPerCluster;
  uint64_t highCluster = 2 + (end - 1 - b.firstDataSector) / b.sectorsPerCluster;
  if (b.rootCluster >= lowCluster && b.rootCluster <= highCluster)
    session.LogMessage("The firmware range overlaps the root directory.\n");
  fat::AllocationTable table(session, b);
  for (uint64_t c = lowCluster; c <= highCluster && c < table.ClusterLimit(); ++c) {
    if (c != b.rootCluster && table.Entry(static_cast<uint32_t>(c)) != fat::kFreeCluster) {
      session.LogMessage("The firmware range overlaps clusters in use by files.\n");
      break;
    }
  }
}

bool WriteChunks(CardSession& session, const InputFile& image, int64_t offset,
                 const std::string& path, bool& writeFailed) {
  std::vector<uint8_t> chunk(kChunkBytes);
  unsigned long written = 0;
  for (;;) {
    // The last chunk is padded with zeros, never with the previous chunk's bytes.
    std::memset(chunk.data(), 0, kChunkBytes);
    long got = image.ReadSome(written, chunk.data(), kChunkBytes);
    if (got < 0) {
      session.LogMessage("Cannot read %s.\n", path.c_str());
      return false;
    }
    if (got == 0) return true;
    size_t done = 0;
    int error = session.Device()->WriteAt(static_cast<uint64_t>(offset) + written, chunk.data(),
                                          kChunkBytes, &done);
    if (error != 0) {
      writeFailed = true;
      written += static_cast<unsigned long>(done);
      session.LogMessage("Write failed at %lu, (%lX): 0x%08x\n", written, written,
                         static_cast<unsigned>(error));
      return false;
    }
    written += kChunkBytes;
    if (written >= kMostFirmwareBytes) return true;
  }
}

}  // namespace

int TransferFirmware(CardSession& session, const std::string& drive, const std::string& path) {
  // The image is checked before the card is touched: a pipe or folder is no image.
  InputFile image;
  if (image.Open(path) != 0) {
    session.LogMessage("Cannot open %s.\n", path.c_str());
    session.LogMessage("Transfer of %s FAILED!\n", path.c_str());
    return 1;
  }
  // Neither result is needed here: a failed open shows in the steps that follow.
  session.Open(drive, true);
  session.CheckBootSector();

  bool ok = false;
  bool writeFailed = false;
  session.LogMessage("Transfer of %s started.\n", path.c_str());
  session.LogMessage(
      "The image is written raw at card sector 4096, over the file system on cards of "
      "about 1 GB and more: format the card after the update.\n");
  // The volume starts hiddenSectors into the card.
  int64_t sector = kFirmwareCardSector - static_cast<int64_t>(session.Boot().hiddenSectors);
  int64_t offset = sector * fat::kSectorBytes;
  int error = session.Device() == nullptr ? EBADF : (offset < 0 ? EINVAL : 0);
  if (error != 0) {
    session.LogMessage("Seek failed: 0x%08x\n", static_cast<unsigned>(error));
  } else {
    uint64_t bytes = std::min<uint64_t>(
        (image.Size() + kChunkBytes - 1) / kChunkBytes * kChunkBytes, kMostFirmwareBytes);
    if (bytes > 0)
      ReportOverlap(session, static_cast<uint64_t>(sector),
                    static_cast<uint64_t>(sector) + bytes / fat::kSectorBytes);
    ok = WriteChunks(session, image, offset, path, writeFailed);
  }

  // A transfer that failed already is not read back; Close reads back a complete one.
  if (!ok) session.VerifyBeforeRelease(nullptr);
  session.Close();
  if (session.ReadBackFailed()) ok = false;
  if (ok) {
    session.LogMessage("Transfer of %s performed without errors.\n", path.c_str());
  } else {
    session.LogMessage("Transfer of %s FAILED!\n", path.c_str());
    if (writeFailed) session.Log().WriteLine(kFormatAgain);
  }
  return ok ? 0 : 1;
}

}  // namespace tk6200
