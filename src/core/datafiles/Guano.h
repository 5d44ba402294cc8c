#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/DataFileHeader.h"

namespace tk6200 {

// GUANO ("Grand Unified Acoustic Notation Ontology", version 1.0): the open metadata
// format of bat recordings, kept in a RIFF chunk "guan" of UTF-8 "Key: value" lines.
// A cleaned copy carries in it what the recorder block held, so that the copy keeps its
// paper trail: date, position, recorder and firmware, original name.

struct GuanoField {
  std::string key;  // with its namespace, e.g. "GUANO|Version", "ORV|GPS Time"
  std::string value;
  bool operator==(const GuanoField&) const = default;
};
using GuanoFields = std::vector<GuanoField>;

inline constexpr char kGuanoChunkId[] = "guan";

// The sample format of a canonical WAV header.
struct WaveFormat {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};
WaveFormat ReadWaveFormat(const WaveHeader& header);

// The recording date as ISO 8601 ("2010-03-15T12:34:56"), with as much of the time as
// the recorder's text holds; nothing when the text is no valid date.
std::optional<std::string> RecordingTimestamp(const std::string& raw);

// A position text of the recorder ("N 52 31.456": hemisphere, degrees, decimal minutes;
// the hemisphere may also stand last) as signed decimal degrees, south and west
// negative; nothing when the text is not such a position or is out of range.
std::optional<double> ParseLatitude(const std::string& text);
std::optional<double> ParseLongitude(const std::string& text);

// Decimal degrees as GUANO writes them: at most six decimals, no trailing zeros.
std::string DegreesText(double degrees);

// The fields a cleaned copy of this recording gets: only what the block really holds,
// then the sample rate and length of the cleaned samples (as recorded), and "TE" for a
// time-expanded copy (timeExpansion above 1).
GuanoFields BuildGuanoFields(const DataFileHeader& header, const WaveFormat& format,
                             uint64_t sampleBytes, unsigned timeExpansion = 1);

// The chunk body: one "Key: value" line each, "GUANO|Version: 1.0" first.
std::string GuanoText(const GuanoFields& fields);

// The whole chunk: id, size, body, and a pad byte when the body is odd.
std::string GuanoChunk(const GuanoFields& fields);

// The fields of a chunk body; lines without a colon are skipped, a later key replaces
// an earlier one.
GuanoFields ParseGuanoText(std::string_view text);

// The GUANO fields of a WAV file that has a "guan" chunk; nothing when it has none or
// cannot be read. Chunks are walked by their sizes, never past the file's end.
std::optional<GuanoFields> ReadGuanoFields(const std::string& path);

}  // namespace tk6200
