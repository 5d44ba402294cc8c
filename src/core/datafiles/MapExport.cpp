/*
 * Writes the listed recordings as GeoJSON, GPX or KML for maps, or as the plain JSON listing.
 * ListDocument picks the format. The three map formats take their entries from PointsOf, which
 * drops recordings without both coordinates, and build the document as one string in list order.
 * Names and timestamps pass through JsonString or XmlText on the way, so their characters cannot
 * break the markup around them.
 */
#include "datafiles/MapExport.h"

#include <cstdio>

#include "app/SafeText.h"
#include "datafiles/RecordingJson.h"
#include "datafiles/RecordingPlace.h"
#include "datafiles/RecordingTime.h"

namespace tk6200 {
namespace {

// A recording with a whole position: its place.
struct Point {
  // Points into the caller's list, which must outlive the point and stay unchanged.
  const ListedFile* file;
  RecordingPlace place;
};

std::vector<Point> PointsOf(const std::vector<ListedFile>& files) {
  std::vector<Point> points;
  for (const ListedFile& file : files) {
    RecordingPlace place = PlaceOf(file);
    if (place.latitude && place.longitude) points.push_back({&file, std::move(place)});
  }
  return points;
}

// The UTC form of a timestamp that carries its offset; empty without one.
std::string UtcTime(const RecordingPlace& place) {
  // Without an offset the local time cannot be placed in UTC, so no time is given instead of a
  // wrong one.
  if (!place.timestamp || !place.utcOffset) return {};
  const std::string& text = *place.timestamp;
  LocalDateTime local;
  // Reading stops after the seconds; a fraction or offset behind them is ignored, as the offset
  // comes from the place itself.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &local.year, &local.month, &local.day,
                  &local.hour, &local.minute, &local.second) != 6)
    return {};
  if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > 31 || local.hour > 23 ||
      local.minute > 59 || local.second > 60)
    return {};
  // The offset is in minutes east of UTC, hence subtracted: 21:30 at +120 loses 7200 seconds and
  // becomes 19:30Z.
  const int64_t seconds = SecondsAsUtc(local) - int64_t{*place.utcOffset} * 60;
  return IsoDateTime(LocalTimeAt(seconds, 0)) + "Z";
}

}  // namespace

std::string XmlText(const std::string& text) {
  std::string out;
  // One pass over the input, so an ampersand just written is not escaped again: "a<b&c" becomes
  // "a&lt;b&amp;c". Bytes of multi-byte characters pass through unchanged.
  for (char c : ValidUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 holds no control characters but tab and line breaks.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

std::string RecordingsGeoJson(const std::vector<ListedFile>& files) {
  std::string out = "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [";
  bool first = true;
  for (const Point& point : PointsOf(files)) {
    const RecordingPlace& place = point.place;
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": [";
    // GeoJSON puts longitude before latitude, the reverse of the "Loc Position" field.
    out += DegreesText(*place.longitude) + ", " + DegreesText(*place.latitude) + "]}, ";
    out += "\"properties\": {\"name\": " + JsonString(ValidUtf8(point.file->name));
    out += ", \"time\": " + (place.timestamp ? JsonString(*place.timestamp) : "null");
    out += ", \"utc_offset\": " +
           (place.utcOffset ? JsonString(OffsetText(*place.utcOffset)) : "null");
    out +=
        ", \"original_file_name\": " + JsonString(ValidUtf8(point.file->header.recorderFileName));
    out += ", \"path\": " + JsonString(ValidUtf8(point.file->header.path)) + "}}";
  }
  // With no point written the array closes at once as "[]", so an empty list still gives a valid
  // document.
  return out + (first ? "]\n}\n" : "\n  ]\n}\n");
}

std::string RecordingsGpx(const std::vector<ListedFile>& files) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"tk6200\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (const Point& point : PointsOf(files)) {
    const RecordingPlace& place = point.place;
    out += "  <wpt lat=\"" + DegreesText(*place.latitude) + "\" lon=\"" +
           DegreesText(*place.longitude) + "\">\n";
    // GPX 1.1 fixes the order of these elements: time, then name, then desc.
    if (std::string utc = UtcTime(place); !utc.empty()) out += "    <time>" + utc + "</time>\n";
    out += "    <name>" + XmlText(point.file->name) + "</name>\n";
    // The timestamp as recorded is kept here even when no UTC time could be formed.
    if (place.timestamp) out += "    <desc>" + XmlText(*place.timestamp) + "</desc>\n";
    out += "  </wpt>\n";
  }
  return out + "</gpx>\n";
}

std::string RecordingsKml(const std::vector<ListedFile>& files) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>Recordings</name>\n";
  for (const Point& point : PointsOf(files)) {
    const RecordingPlace& place = point.place;
    out += "<Placemark>\n  <name>" + XmlText(point.file->name) + "</name>\n";
    if (place.timestamp)
      out += "  <TimeStamp><when>" + XmlText(*place.timestamp) + "</when></TimeStamp>\n";
    // No blank may follow the comma, since KML separates whole coordinate tuples by whitespace;
    // longitude comes first here too.
    out += "  <Point><coordinates>" + DegreesText(*place.longitude) + "," +
           DegreesText(*place.latitude) + "</coordinates></Point>\n</Placemark>\n";
  }
  return out + "</Document>\n</kml>\n";
}

std::string ListDocument(ExportKind kind, const std::vector<ListedFile>& files) {
  switch (kind) {
    case ExportKind::kGeoJson:
      return RecordingsGeoJson(files);
    case ExportKind::kGpx:
      return RecordingsGpx(files);
    case ExportKind::kKml:
      return RecordingsKml(files);
    // Any other kind gets the JSON listing, which is handed the whole list, recordings without a
    // position included.
    default:
      return RecordingsJson(files);
  }
}

}  // namespace tk6200
