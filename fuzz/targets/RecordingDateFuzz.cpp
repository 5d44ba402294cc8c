// The two forms of a raw recording date: the display text (list, information dialog)
// and the date part of a new file name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/CopyAndRename.h"
#include "datafiles/DataFileHeader.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);

  const std::string shown = FormatRecordingDate(raw);
  const bool ascii = std::all_of(raw.begin(), raw.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (raw.size() < 6) {
    FUZZ_CHECK(shown == raw, "a text too short for a date is shown as it is");
  } else if (!ascii) {
    // Beyond ASCII it is no date: cutting it could split a character.
    FUZZ_CHECK(shown == raw, "a text beyond ASCII is shown as it is");
  } else {
    const std::string date =
        "20" + raw.substr(0, 2) + "-" + raw.substr(2, 2) + "-" + raw.substr(4, 2);
    FUZZ_CHECK(shown.compare(0, date.size(), date) == 0, "the display starts with the date");
    FUZZ_CHECK(shown.size() <= raw.size() + 7, "the display adds at most its separators");
  }

  const std::string part = DatePrefixFromRaw(raw);
  FUZZ_CHECK(!part.empty() && part.back() == '_', "a date part ends in an underscore");
  FUZZ_CHECK(part.find(':') == std::string::npos, "a date part holds no colon");
  return 0;
}
