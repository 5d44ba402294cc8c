/*
 * Drives card operations against one in-memory volume and judges what they leave behind. A loader
 * fills volume_ from the fuzz input and copies it to loaded_; the operations then change volume_
 * alone, so loaded_ stays the reference for the questions about the card before the run. Load must
 * come first for each input, because it also drops the cached answer in wasConsistent_.
 * CheckResult comes last and compares the two states through the same volume check.
 */
#include "support/CardFuzz.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Pause.h"
#include "card/fat/BootSector.h"
#include "card/fat/LittleEndian.h"
#include "card/fat/Mountability.h"
#include "card/fat/SectorIo.h"
#include "card/fat/VolumeCheck.h"
#include "card/operations/VolumeFormatService.h"
#include "support/CardImage.h"
#include "support/FuzzCheck.h"

namespace tk6200::fuzz {
namespace {

// Large enough for FAT32 with 512-byte clusters; sparse, so it costs a few pages.
constexpr uint64_t kGuardImageBytes = 40ull << 20;

std::string MakeGuardImage(const ScratchFolder& scratch) {
  const std::string path = scratch.File("card.img");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(kGuardImageBytes)) != 0 || ::close(fd) != 0) {
    std::perror("card image");
    std::abort();
  }
  FormatRequest request;
  // This holds because O_TRUNC emptied the file and ftruncate then grew it, so every byte reads as
  // zero.
  request.volumeIsZeroed = true;
  if (QuickFormatFat32(path, request).returnValue != kFormatSuccess) {
    std::fprintf(stderr, "the card image in %s cannot be formatted\n", path.c_str());
    std::abort();
  }
  return path;
}

// The device is declared before the sector reader built on it, so it is destroyed after it.
std::vector<fat::Finding> Findings(SparseDevice& volume) {
  auto device = volume.Open();
  fat::DeviceSectors io(*device);
  return fat::CheckVolume(io);
}

}  // namespace

CardFuzz& CardFuzz::Get() {
  static CardFuzz instance;
  return instance;
}

// The members are constructed before this body runs, so the scratch folder already exists when its
// path goes into TMPDIR.
CardFuzz::CardFuzz() {
  ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
  SetCardPausesEnabled(false);
  card_.root = MakeGuardImage(scratch_);
  card_.text = card_.root + " (KORVANEL)";
}

// Ignores the path and the flag it is given: each opening yields a new handle with its own
// position, all on the same volume_.
DeviceOpener CardFuzz::Opener() {
  return [this](const std::string&, bool) { return OpenResult{volume_.Open(), 0}; };
}

bool CardFuzz::Load(const uint8_t* data, std::size_t size) {
  wasConsistent_.reset();
  if (!LoadCardImage(volume_, data, size, true)) return false;
  loaded_.CopyFrom(volume_);
  return true;
}

bool CardFuzz::LoadWithContradictedBoot(const uint8_t* data, std::size_t size, uint8_t how) {
  if (!Load(data, size)) return false;
  fat::Sector sector{};
  volume_.Read(0, sector.data(), sector.size());
  // The backup sector must lie inside the reserved area and not on sector 0. The fallback 6 fits,
  // since Load leaves at least 16 reserved sectors.
  const fat::BootSector boot = fat::DecodeBootSector(sector.data());
  // The backup holds the sane sector; the primary alone is damaged.
  const uint16_t backup = boot.backupBootSector >= 1 && boot.backupBootSector < boot.reservedSectors
                              ? boot.backupBootSector
                              : 6;
  fat::PutLe16(sector.data() + 50, backup);
  // Written before the switch below changes the buffer, so this copy keeps the sane values.
  volume_.Write(uint64_t{backup} * fat::kSectorBytes, sector.data(), sector.size());
  // The remainder picks the field and, for FAT counts, the quotient picks the value: 21 gives case
  // 0 with count 3, 28 gives case 0 with count 0.
  switch (how % 7) {
    case 0:
      sector[16] = static_cast<uint8_t>((how / 7) % 4);  // FAT counts 0 to 3
      break;
    case 1:
      sector[0] = 0;  // no jump
      break;
    case 2:
      // Gives 16 to 271, never the 0 that Load put there.
      fat::PutLe16(sector.data() + 17, static_cast<uint16_t>(16 + how));  // root entries
      break;
    case 3:
      fat::PutLe32(sector.data() + 36, boot.fatSize / 2);  // FAT size halved
      break;
    case 4:
      fat::PutLe32(sector.data() + 32, boot.totalSectors * 2);  // beyond the volume
      break;
    case 5:
      sector[13] = static_cast<uint8_t>(boot.sectorsPerCluster * 2);  // clusters doubled
      break;
    default:
      // One more reserved sector moves the place where the first FAT is expected by one sector.
      fat::PutLe16(sector.data() + 14, static_cast<uint16_t>(boot.reservedSectors + 1));
      break;
  }
  volume_.Write(0, sector.data(), sector.size());
  // The backup's own copy keeps its place in both: the primary names it.
  loaded_.CopyFrom(volume_);
  wasConsistent_.reset();
  return true;
}

// Reads loaded_, so the answer is the same before and after an operation has changed volume_.
std::string CardFuzz::LoadedMountFault() {
  auto device = loaded_.Open();
  fat::DeviceSectors io(*device);
  fat::Sector sector{};
  if (io.ReadSectors(0, 1, sector.data()) != 0) return "sector 0 cannot be read";
  return fat::CheckMountable(io, fat::DecodeBootSector(sector.data()), device->Size());
}

bool CardFuzz::WasConsistent() {
  if (!wasConsistent_) wasConsistent_ = Findings(loaded_).empty();
  return *wasConsistent_;
}

void CardFuzz::CheckResult(bool succeeded, bool anyCard) {
  if (!succeeded) return;
  const auto findings = Findings(volume_);
  // With anyCard set, the earlier state is not asked for, which spares the second volume check.
  if (!findings.empty() && (anyCard || WasConsistent())) {
    for (const fat::Finding& finding : findings) std::fprintf(stderr, "%s\n", finding.text.c_str());
    FUZZ_CHECK(false, anyCard
                          ? "a successful operation leaves a consistent card"
                          : "a consistent card stays consistent through a successful operation");
  }
  // An empty value counts as unset.
  const char* out = std::getenv("TK6200_FUZZ_RESULT_IMAGE");
  if (out != nullptr && *out != '\0' && findings.empty() && (anyCard || WasConsistent()))
    FUZZ_CHECK(volume_.SaveTo(out) && loaded_.SaveTo(std::string(out) + ".before"),
               "the card is saved as it was and as it is");
}

bool CardFuzz::RunJob(CardJobKind job, const std::string& inputPath) {
  const CardPlan plan = PlanCardJob(job, card_, inputPath, Opener());
  // A refused plan is never run and counts as no success.
  return !plan.Refused() && RunCardJob(plan, nullptr, {}, Opener()).Succeeded();
}

}  // namespace tk6200::fuzz
