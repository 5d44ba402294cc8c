#pragma once

#include <string>
#include <vector>

#include "datafiles/RecordedFileList.h"

namespace tk6200 {

// Recordings as points for GIS tools and map viewers: one point per recording that has
// a position, named after its file, with its time. GeoJSON gives coordinates longitude
// first; GPX times are in UTC and left out where the UTC offset is unknown; KML takes the
// recording's own time.
std::string RecordingsGeoJson(const std::vector<ListedFile>& files);
std::string RecordingsGpx(const std::vector<ListedFile>& files);
std::string RecordingsKml(const std::vector<ListedFile>& files);

// The whole document of a non-table export kind (Json, GeoJson, Gpx, Kml).
std::string ListDocument(ExportKind kind, const std::vector<ListedFile>& files);

// Text for XML character data and attribute values: UTF-8, markup characters escaped,
// characters XML cannot hold left out.
std::string XmlText(const std::string& text);

}  // namespace tk6200
