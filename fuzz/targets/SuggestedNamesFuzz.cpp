// The names the save dialogs suggest (information text, cleaned copy): a file name only,
// beside the source for the cleaned copy, whatever path was chosen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/CleanFile.h"
#include "datafiles/FileInfo.h"
#include "datafiles/PathText.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::string folder = path.substr(0, path.find_last_of(kPathSeparator) + 1);

  const std::string info = SuggestInfoTextName(path);
  FUZZ_CHECK(info.size() >= 4 && info.compare(info.size() - 4, 4, ".txt") == 0,
             "the information text is suggested as a .txt file");
  FUZZ_CHECK(info.find(kPathSeparator) == std::string::npos, "a suggestion is a bare name");

  const std::string clean = SuggestCleanName(path);
  FUZZ_CHECK(clean.find(kPathSeparator) == std::string::npos, "a suggestion is a bare name");
  FUZZ_CHECK(clean.find("_c") != std::string::npos, "the cleaned copy is marked _c");
  FUZZ_CHECK(SuggestCleanPath(path) == folder + clean,
             "the cleaned copy is suggested beside its source");
  return 0;
}
