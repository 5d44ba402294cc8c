#include "datafiles/RecordingJson.h"

#include <cstdio>

#include "app/SafeText.h"
#include "datafiles/Guano.h"
#include "datafiles/RecordingFacts.h"

namespace tk6200 {
namespace {

std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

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
    auto field = [&](const char* key, const std::string& value, bool last = false) {
      out += std::string("    ") + JsonString(key) + ": " + value + (last ? "\n" : ",\n");
    };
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
    field("timestamp", OrNull(RecordingTimestamp(h.recordingDate), StringText));
    field("latitude", OrNull(ParseLatitude(h.gpsLatitude), DoubleText));
    field("longitude", OrNull(ParseLongitude(h.gpsLongitude), DoubleText));
    if (facts && facts->format.sampleRate != 0) {
      field("sample_rate", std::to_string(facts->format.sampleRate));
      field("channels", std::to_string(facts->format.channels));
      field("bits_per_sample", std::to_string(facts->format.bitsPerSample));
      field("duration_seconds", Number(facts->DurationSeconds()));
    } else {
      for (const char* key : {"sample_rate", "channels", "bits_per_sample", "duration_seconds"})
        field(key, "null");
    }
    field("file_size", facts ? std::to_string(facts->fileSize) : "null", true);
    out += "  }";
  }
  return out + (files.empty() ? "]\n" : "\n]\n");
}

}  // namespace tk6200
