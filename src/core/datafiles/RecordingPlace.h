#pragma once

#include <optional>
#include <string>

#include "datafiles/RecordedFileList.h"

namespace tk6200 {

// When and where a listed recording was made, as tools need it: the ISO date and time
// (with the UTC offset when known) and the position in decimal degrees. From the
// recorder's block, or from the GUANO fields of a cleaned copy.
struct RecordingPlace {
  std::optional<std::string> timestamp;
  std::optional<int> utcOffset;  // minutes east of UTC
  std::optional<double> latitude;
  std::optional<double> longitude;
};

RecordingPlace PlaceOf(const ListedFile& file);

// The UTC offset at the end of a GUANO timestamp ("Z", "+02:00"); nothing without one.
std::optional<int> TimestampOffset(const std::string& timestamp);

// "lat lon" of a GUANO "Loc Position" as two numbers within range.
bool ParseLocPosition(const std::string& text, double& latitude, double& longitude);

}  // namespace tk6200
