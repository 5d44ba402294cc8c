// The new name of a copied recording. Whatever the recording holds, whatever the user
// typed as prefix and suffix (every byte value, separators and "../" included) and
// whatever the source file is called, the copy lands directly in the destination folder
// or there is no target at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/CopyAndRename.h"
#include "datafiles/PathText.h"
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"

using namespace tk6200;

namespace {

constexpr char kDestination[] = "/fuzz/destination";

std::string WithoutSeparators(std::string text) {
  std::erase_if(text, [](char c) { return c == kPathSeparator || c == '\0'; });
  return text;
}

void CheckInsideDestination(const std::string& target) {
  if (target.empty()) return;  // refused: no copy is made
  const std::string folder = std::string(kDestination) + kPathSeparator;
  FUZZ_CHECK(target.compare(0, folder.size(), folder) == 0,
             "the new name starts in the destination");
  const std::string name = target.substr(folder.size());
  FUZZ_CHECK(!name.empty() && name != "." && name != "..", "the new name names a file");
  FUZZ_CHECK(name.find(kPathSeparator) == std::string::npos && name.find('\0') == std::string::npos,
             "the new name never leaves the destination folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  FuzzedDataProvider input(data, size);
  const std::string prefix = input.ConsumeRandomLengthString(24);
  const std::string suffix = input.ConsumeRandomLengthString(24);
  FUZZ_CHECK(!CheckPrefixAndSuffix(prefix, suffix).empty() ||
                 !MakeTargetName(kDestination, "/fuzz/source/R.WAV", prefix, suffix, false).empty(),
             "a prefix and suffix that pass their check give a name");
  const std::string sourceName = WithoutSeparators(input.ConsumeRandomLengthString(40));
  const auto content = input.ConsumeRemainingBytes<uint8_t>();
  folder.Write("recording.wav", content.data(), content.size());

  // The date part comes from the recording.
  CheckInsideDestination(
      MakeTargetName(kDestination, folder.File("recording.wav"), prefix, suffix, true));

  // The rest of the name comes from the source file's own name.
  if (sourceName.empty() || sourceName == "." || sourceName == "..") return 0;
  const std::string source = std::string("/fuzz/source") + kPathSeparator + sourceName;
  CheckInsideDestination(MakeTargetName(kDestination, source, prefix, suffix, false));
  return 0;
}
