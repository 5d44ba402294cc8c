// The offload's walk and copy on whatever a card holds: every file is listed with what
// can be read of it, a read delivers exactly that, and every copy lands inside the
// archive under a safe name with the hash its record gives. The card is never written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/Sha256.h"
#include "card/offload/Offload.h"
#include "card/offload/OffloadSource.h"
#include "datafiles/NameTemplate.h"
#include "support/CardImage.h"
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"
#include "support/SparseDevice.h"

using namespace tk6200;

namespace {

// Whether every folder of a relative target is a safe name (so the copy stays inside).
bool StaysInside(const std::string& target) {
  size_t at = 0;
  while (at <= target.size()) {
    size_t slash = target.find('/', at);
    if (slash == std::string::npos) slash = target.size();
    if (!IsSafeFileName(target.substr(at, slash - at))) return false;
    at = slash + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::SparseDevice volume;
  static fuzz::ScratchFolder scratch;
  if (!fuzz::LoadCardImage(volume, data, size, true)) return 0;
  std::string error;
  auto source =
      OpenCardSource("card", /*recover=*/true, &error, [](const std::string&, bool readWrite) {
        FUZZ_CHECK(!readWrite, "the card is opened read only");
        return OpenResult{volume.Open(), 0};
      });
  if (!source) return 0;
  for (const SourceFile& file : source->Files()) {
    FUZZ_CHECK(file.recovered || file.readableBytes <= file.size, "no more than the size is read");
    FUZZ_CHECK(file.recovered || !file.damage.empty() || file.readableBytes == file.size,
               "a whole file is read whole");
    uint64_t delivered = 0;
    SourceRead read = source->Read(file, [&](const uint8_t*, size_t length) {
      delivered += length;
      return true;
    });
    FUZZ_CHECK(read.bytes == delivered, "a read counts what it delivered");
    FUZZ_CHECK(read.bytes == file.readableBytes || !read.error.empty(),
               "a read delivers the readable bytes or tells why not");
  }
  const std::string archive = scratch.File("archive");
  std::filesystem::remove_all(archive);
  OffloadOptions options;
  options.archive = archive;
  options.nameTemplate = "{label}_{date}_{name}";
  const OffloadSummary summary = OffloadCard(*source, options);
  for (const OffloadItem& item : summary.items) {
    if (item.result != OffloadResult::kCopied) continue;
    FUZZ_CHECK(StaysInside(item.target), "the copy stays inside the archive");
    const std::u8string path8 =
        (std::filesystem::path(archive) /
         std::filesystem::path(std::u8string(item.target.begin(), item.target.end())))
            .u8string();
    const std::string relative =
        std::string(path8.begin(), path8.end()).substr(scratch.Path().size() + 1);
    const std::vector<uint8_t> copy = scratch.Read(relative);
    FUZZ_CHECK(copy.size() == item.file.readableBytes, "the copy holds the readable bytes");
    Sha256 hash;
    hash.Update(copy.data(), copy.size());
    FUZZ_CHECK(Sha256::Hex(hash.Finish()) == item.sha256, "the copy has its recorded hash");
  }
  std::filesystem::remove_all(archive);
  return 0;
}
