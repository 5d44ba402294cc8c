// The recorder's position, date and GPS time texts and the user's time zone as GUANO
// takes them: positions within range, a timestamp always in one of GUANO's forms.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Windows1252.h"
#include "datafiles/GeoPosition.h"
#include "datafiles/RecordingTime.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

bool Digits(const std::string& text, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < at + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "YYYY-MM-DDThh:mm:ss", then nothing, "Z" or "+hh:mm".
bool IsGuanoDateTime(const std::string& t) {
  if (t.size() < 19 || !Digits(t, 0, 4) || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' ||
      !Digits(t, 8, 2) || t[10] != 'T' || !Digits(t, 11, 2) || t[13] != ':' || !Digits(t, 14, 2) ||
      t[16] != ':' || !Digits(t, 17, 2))
    return false;
  const std::string zone = t.substr(19);
  return zone.empty() || zone == "Z" ||
         (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && Digits(zone, 1, 2) &&
          zone[3] == ':' && Digits(zone, 4, 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  for (const auto& parse : {ParseLatitude, ParseLongitude}) {
    const auto degrees = parse(raw);
    // UTF-8 signs in the raw bytes are no code-page text; the rest decodes to the same.
    const bool utf8Signs =
        raw.find('\xC2') != std::string::npos || raw.find('\xE2') != std::string::npos;
    if (degrees && !utf8Signs) {
      FUZZ_CHECK(std::isfinite(*degrees) && std::fabs(*degrees) <= 180, "a position in range");
      // The recorder's bytes and their UTF-8 form give the same position.
      const auto decoded = parse(DecodeWindows1252(raw));
      FUZZ_CHECK(decoded && *decoded == *degrees, "decoding changes no position");
    }
  }
  const std::size_t half = size / 2;
  std::string message;
  const auto zone = ParseTimeZoneSetting(raw.substr(half), &message);
  FUZZ_CHECK(zone.has_value() || !message.empty(), "a refused zone says why");
  const GuanoTimestamp stamp =
      MakeGuanoTimestamp(raw.substr(0, half), raw.substr(half), zone, int64_t{1268660096});
  FUZZ_CHECK(IsGuanoDateTime(stamp.text), "the timestamp has one of GUANO's forms");
  if (stamp.offset) FUZZ_CHECK(*stamp.offset >= -720 && *stamp.offset <= 840, "an offset in range");
  return 0;
}
