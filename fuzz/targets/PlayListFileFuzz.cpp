// Play list files: reading, and writing back what was read; the names shown are the
// entries' text, and what is shown encodes back to the entries' bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/Windows1252.h"
#include "playlist/PlayListFile.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  const bool read = DecodePlayList(std::span(data, size), names);
  // Size 0 passes both conditions, so an empty file has to be read, and gives no names.
  const bool wellFormed = size <= kPlayListMaxFileBytes && size % kPlayListEntrySize == 0;
  FUZZ_CHECK(read == wellFormed, "exactly a wrong length is refused");
  if (!read) {
    FUZZ_CHECK(names.empty(), "a refused file gives no names");
    return 0;
  }

  std::string kept;
  // The expected output is built from the raw bytes alone, without the decoder, so that a mistake
  // in it cannot hide in both sides of the comparison.
  for (std::size_t at = 0; at < size; at += kPlayListEntrySize) {
    const char* entry = reinterpret_cast<const char*>(data) + at;
    // A zero first byte means an entry without a name. It is dropped, so the file written back can
    // be shorter than the input.
    if (entry[0] == '\0') continue;
    // Without a zero byte, end is the entry's end: the whole entry is text and no padding follows.
    // Otherwise whatever stood behind the first zero becomes zeros, so A, 0, B is kept as A, 0, 0.
    const char* end = std::find(entry, entry + kPlayListEntrySize, '\0');
    kept.append(entry, end).append(kPlayListEntrySize - (end - entry), '\0');
  }
  const auto written = PlayListFileBytes(names);
  // An empty optional equals no string, so this also shows that writing succeeded before written
  // is dereferenced.
  FUZZ_CHECK(written == kept, "the named entries are written back byte for byte, in file order");
  std::vector<std::string> again;
  FUZZ_CHECK(
      DecodePlayList(std::span(reinterpret_cast<const uint8_t*>(written->data()), written->size()),
                     again) &&
          again == names,
      "what is written reads back the same");
  for (const std::string& name : names) {
    const std::string shown = PlayListDisplayName(name);
    const Windows1252Text encoded = EncodeWindows1252(shown);
    FUZZ_CHECK(encoded.Ok() && encoded.bytes == name, "a name shown encodes back to its bytes");
  }
  return 0;
}
