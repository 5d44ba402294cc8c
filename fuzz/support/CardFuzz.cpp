#include "support/CardFuzz.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Pause.h"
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
  request.volumeIsZeroed = true;
  if (QuickFormatFat32(path, request).returnValue != kFormatSuccess) {
    std::fprintf(stderr, "the card image in %s cannot be formatted\n", path.c_str());
    std::abort();
  }
  return path;
}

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

CardFuzz::CardFuzz() {
  ::setenv("TMPDIR", scratch_.Path().c_str(), 1);
  SetCardPausesEnabled(false);
  card_.root = MakeGuardImage(scratch_);
  card_.text = card_.root + " (KORVANEL)";
}

DeviceOpener CardFuzz::Opener() {
  return [this](const std::string&, bool) { return OpenResult{volume_.Open(), 0}; };
}

bool CardFuzz::Load(const uint8_t* data, std::size_t size) {
  wasConsistent_.reset();
  if (!LoadCardImage(volume_, data, size, true)) return false;
  loaded_.CopyFrom(volume_);
  return true;
}

bool CardFuzz::WasConsistent() {
  if (!wasConsistent_) wasConsistent_ = Findings(loaded_).empty();
  return *wasConsistent_;
}

void CardFuzz::CheckResult(bool succeeded, bool anyCard) {
  if (!succeeded) return;
  const auto findings = Findings(volume_);
  if (!findings.empty() && (anyCard || WasConsistent())) {
    for (const fat::Finding& finding : findings) std::fprintf(stderr, "%s\n", finding.text.c_str());
    FUZZ_CHECK(false, anyCard
                          ? "a successful operation leaves a consistent card"
                          : "a consistent card stays consistent through a successful operation");
  }
  const char* out = std::getenv("TK6200_FUZZ_RESULT_IMAGE");
  if (out != nullptr && *out != '\0' && findings.empty() && (anyCard || WasConsistent()))
    FUZZ_CHECK(volume_.SaveTo(out) && loaded_.SaveTo(std::string(out) + ".before"),
               "the card is saved as it was and as it is");
}

}  // namespace tk6200::fuzz
