#pragma once

#include <string>
#include <vector>

#include "datafiles/RecordedFileList.h"

namespace tk6200 {

// The list of recordings as one JSON array: per recording an object with the list's
// columns (file name, recorded date, GPS latitude and longitude, original file name,
// firmware, path) and what the columns leave for tools to compute: the ISO timestamp,
// decimal-degree latitude and longitude, sample rate, channels, bits per sample, duration
// in seconds and file size, and a cleaned copy's GUANO fields. Keys missing from a
// recording are null.
std::string RecordingsJson(const std::vector<ListedFile>& files);

// A JSON string literal of a text, with quotes; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace tk6200
