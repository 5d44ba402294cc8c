/*
 * Builds the JSON text by hand, one object per listed row. Texts come from the row itself, time
 * and position from PlaceOf, and sound format and file size from opening the recording again.
 * Every object gets the same keys in the same order, with null where a source has nothing, so
 * readers need not test whether a key exists.
 */
#include "datafiles/RecordingJson.h"

#include <cstdio>

#include "app/SafeText.h"
#include "datafiles/Guano.h"
#include "datafiles/RecordingFacts.h"
#include "datafiles/RecordingPlace.h"

namespace tk6200 {
namespace {

// Prints six decimals, then cuts trailing zeros and a bare point: 2.500000 becomes 2.5. The point
// stops the cutting, so 100.000000 ends as 100 and not as 1.
std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// Takes the converter as a plain function pointer with exactly the optional's value type, which is
// why DoubleText and StringText take references.
template <typename T>
std::string OrNull(const std::optional<T>& value, std::string (*text)(const T&)) {
  return value ? text(*value) : "null";
}

std::string DoubleText(const double& value) {
  return Number(value);
}
std::string StringText(const std::string& value) {
  return JsonString(value);
}

}  // namespace

std::string JsonString(const std::string& utf8) {
  // File names and metadata may hold any bytes: the JSON stays valid UTF-8 and parses.
  return JsonQuoted(utf8);
}

std::string RecordingsJson(const std::vector<ListedFile>& files) {
  std::string out = "[";
  bool first = true;
  for (const auto& file : files) {
    const DataFileHeader& h = file.header;
    auto facts = ReadRecordingFacts(h.path);
    // Inserts the value as it stands, so callers pass finished JSON: a quoted string, a number,
    // null or an object. The final key needs `last`, because JSON allows no comma before the
    // closing brace.
    auto field = [&](const char* key, const std::string& value, bool last = false) {
      out += std::string("    ") + JsonString(key) + ": " + value + (last ? "\n" : ",\n");
    };
    // The comma goes in front of each object but the first, so nothing has to be removed after the
    // last one.
    out += first ? "\n  {\n" : ",\n  {\n";
    first = false;
    field("file_name", JsonString(file.name));
    field("recorded_date", JsonString(h.recordingDateText));
    field("gps_latitude", JsonString(h.gpsLatitude));
    field("gps_longitude", JsonString(h.gpsLongitude));
    field("original_file_name", JsonString(h.recorderFileName));
    field("firmware", JsonString(h.firmware));
    field("path", JsonString(h.path));
    field("gps_time", JsonString(h.gpsTime));
    const RecordingPlace place = PlaceOf(file);
    field("timestamp", OrNull(place.timestamp, StringText));
    field("utc_offset", place.utcOffset ? JsonString(OffsetText(*place.utcOffset)) : "null");
    field("latitude", OrNull(place.latitude, DoubleText));
    field("longitude", OrNull(place.longitude, DoubleText));
    if (facts && facts->format.sampleRate != 0) {
      field("sample_rate", std::to_string(facts->format.sampleRate));
      field("channels", std::to_string(facts->format.channels));
      field("bits_per_sample", std::to_string(facts->format.bitsPerSample));
      field("duration_seconds", Number(facts->DurationSeconds()));
    } else {
      for (const char* key : {"sample_rate", "channels", "bits_per_sample", "duration_seconds"})
        field(key, "null");
    }
    field("file_size", facts ? std::to_string(facts->fileSize) : "null");
    // A cleaned copy's own fields, as its GUANO chunk holds them.
    std::string guano = "null";
    if (!file.guano.empty()) {
      // A length above 1 means that a field already follows the brace, so the next one needs a
      // comma.
      guano = "{";
      for (const GuanoField& f : file.guano)
        guano += (guano.size() > 1 ? ", " : "") + JsonString(f.key) + ": " + JsonString(f.value);
      guano += "}";
    }
    field("guano", guano, true);
    out += "  }";
  }
  return out + (files.empty() ? "]\n" : "\n]\n");
}

}  // namespace tk6200
