// Raw write of a firmware image at card sector 4096, past the file system.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "card/engine/Fat32Disk.h"
#include "card/engine/SectorBuffer.h"

namespace tk6200 {
namespace {

constexpr int64_t kFirmwareCardSector = 4096;
constexpr size_t kChunkBytes = 1024;
constexpr unsigned long kMostFirmwareBytes = 262144;

// A folder may open like a file but reads nothing: it is no image.
std::FILE* OpenImage(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  return std::fopen(path.c_str(), "rb");
}

}  // namespace

int Fat32DiskCls::TransferFirmware(const std::string& drive, const std::string& path) {
  // Neither result is needed here: a failed open shows in the steps that follow.
  OpenDevice(drive, true);
  bpb_is_sane();

  bool ok = false;
  std::FILE* image = OpenImage(path);
  if (image == nullptr) {
    LogMessage("Cannot open %s.\n", path.c_str());
  } else {
    LogMessage("Transfer of %s started.\n", path.c_str());
    // The volume starts hiddenSectors into the card.
    int64_t offset =
        (kFirmwareCardSector - static_cast<int64_t>(boot_.hiddenSectors)) * kSectorBytes;
    int error = device_ != nullptr ? device_->Seek(offset) : EBADF;
    if (error != 0) {
      LogMessage("Seek failed: 0x%08x\n", static_cast<unsigned>(error));
    } else {
      ok = WriteFirmwareChunks(image, path);
    }
    std::fclose(image);
  }

  CloseDevice();
  if (ok) {
    LogMessage("Transfer of %s performed without errors.\n", path.c_str());
  } else {
    LogMessage("Transfer of %s FAILED!\n", path.c_str());
  }
  return ok ? 0 : 1;
}

bool Fat32DiskCls::WriteFirmwareChunks(std::FILE* image, const std::string& path) {
  SectorBuffer chunk(kChunkBytes);
  if (!chunk) return false;
  unsigned long written = 0;
  for (;;) {
    // The last chunk is padded with zeros, never with the previous chunk's bytes.
    std::memset(chunk.Data(), 0, kChunkBytes);
    size_t got = std::fread(chunk.Data(), 1, kChunkBytes, image);
    if (got == 0) {
      if (std::ferror(image) == 0) return true;
      // A read error is not the end of the image.
      LogMessage("Cannot read %s.\n", path.c_str());
      return false;
    }
    size_t done = 0;
    int error = device_->Write(chunk.Data(), kChunkBytes, &done);
    if (error != 0) {
      written += static_cast<unsigned long>(done);
      LogMessage("Write failed at %lu, (%lX): 0x%08x\n", written, written,
                 static_cast<unsigned>(error));
      return false;
    }
    written += kChunkBytes;
    if (written >= kMostFirmwareBytes) return true;
  }
}

}  // namespace tk6200
