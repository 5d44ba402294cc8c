/*
 * Derives the time and position of a row from one of two sources: the GUANO fields if the row has
 * them, else the recorder's header texts. Both paths fill the same optional values, and whatever
 * cannot be parsed stays unset.
 */
#include "datafiles/RecordingPlace.h"

#include <cmath>
#include <cstdlib>

#include "datafiles/Guano.h"

namespace tk6200 {

std::optional<int> TimestampOffset(const std::string& timestamp) {
  // The shortest text with a zone is "2010-03-15T12:34:56Z", 20 characters; this length also keeps
  // the indices below inside the text.
  if (timestamp.size() < 20 || timestamp[10] != 'T') return std::nullopt;
  if (timestamp.back() == 'Z') return 0;
  const std::size_t at = timestamp.size() - 6;
  const char sign = timestamp[at];
  if ((sign != '+' && sign != '-') || timestamp[at + 3] != ':') return std::nullopt;
  for (std::size_t i : {at + 1, at + 2, at + 4, at + 5})
    if (timestamp[i] < '0' || timestamp[i] > '9') return std::nullopt;
  // For "-03:30" this gives 3 * 60 + 30 = 210, returned as -210.
  const int minutes = ((timestamp[at + 1] - '0') * 10 + (timestamp[at + 2] - '0')) * 60 +
                      (timestamp[at + 4] - '0') * 10 + (timestamp[at + 5] - '0');
  return sign == '-' ? -minutes : minutes;
}

// strtod skips leading blanks, so the second call steps over the gap between the numbers. The
// outputs may be changed even when the result is false; use them only on true.
bool ParseLocPosition(const std::string& text, double& latitude, double& longitude) {
  const char* begin = text.c_str();
  char* end = nullptr;
  latitude = std::strtod(begin, &end);
  if (end == begin) return false;
  const char* second = end;
  longitude = std::strtod(second, &end);
  if (end == second) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && std::isfinite(latitude) && std::isfinite(longitude) &&
         std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

RecordingPlace PlaceOf(const ListedFile& file) {
  RecordingPlace place;
  // Once a row has GUANO fields the header is not consulted, even for a value the fields lack.
  if (!file.guano.empty()) {
    if (const std::string* stamp = FindGuanoValue(file.guano, "Timestamp")) {
      place.timestamp = *stamp;
      place.utcOffset = TimestampOffset(*stamp);
    }
    double latitude = 0, longitude = 0;
    const std::string* position = FindGuanoValue(file.guano, "Loc Position");
    if (position && ParseLocPosition(*position, latitude, longitude)) {
      place.latitude = latitude;
      place.longitude = longitude;
    }
    return place;
  }
  const DataFileHeader& h = file.header;
  // Without a zone and a file time, an unusable recorder date leaves the text empty.
  GuanoTimestamp stamp = MakeGuanoTimestamp(h.recordingDate, h.gpsTime, std::nullopt, std::nullopt);
  if (!stamp.text.empty()) {
    place.timestamp = stamp.text;
    place.utcOffset = stamp.offset;
  }
  place.latitude = ParseLatitude(h.gpsLatitude);
  place.longitude = ParseLongitude(h.gpsLongitude);
  return place;
}

}  // namespace tk6200
