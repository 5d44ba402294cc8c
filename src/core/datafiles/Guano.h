#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/DataFileHeader.h"
#include "datafiles/GeoPosition.h"
#include "datafiles/RecordingTime.h"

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

// What the user adds to the fields of a recording: how its clock relates to UTC when
// the block cannot tell, and survey fields (site, detector, notes, NABat fields...).
// One setting more is one member more here and one line more in BuildGuanoFields.
struct GuanoSettings {
  std::optional<TimeZoneSetting> timeZone;
  GuanoFields survey;          // checked with CheckGuanoField; they replace fields of their key
  unsigned timeExpansion = 1;  // above 1 for a time-expanded copy: "TE" is written
};

// The fields a cleaned copy of a recording gets from its checked block: only what the
// block really holds (each text within its own span, positions read from the recorder's
// bytes), a Timestamp always (from the file's modification time, seconds since 1970 UTC,
// when the block has no usable date), then the sample rate and length of the cleaned
// samples, then the survey fields.
GuanoFields BuildGuanoFields(const RecorderBlock& block, const WaveFormat& format,
                             uint64_t sampleBytes, std::optional<int64_t> fileModified,
                             const GuanoSettings& settings = {});

// Whether a field may be written: a key of UTF-8 without a colon or a line break, not
// "GUANO|Version", and a UTF-8 value on one line. Empty, or the reason.
std::string CheckGuanoField(const GuanoField& field);

// A field from the user's "KEY: VALUE" text, checked; nothing with the reason in *message.
std::optional<GuanoField> ParseGuanoFieldArgument(std::string_view text, std::string* message);

// The fields of a survey file: one "KEY: VALUE" per line; empty lines and lines that
// start with '#' are skipped; a byte-order mark at the start is allowed. Nothing, with
// the line and the reason in *message, when a line is not such a field.
std::optional<GuanoFields> ParseSurveyText(std::string_view text, std::string* message);

// `fields` with `changes` applied: a changed key keeps its place, a new one goes last.
GuanoFields MergeGuanoFields(GuanoFields fields, const GuanoFields& changes);

// The chunk body: one "Key: value" line each, "GUANO|Version: 1.0" first.
std::string GuanoText(const GuanoFields& fields);

// The whole chunk: id, size and body, padded with a blank to an even size.
std::string GuanoChunk(const GuanoFields& fields);

// The fields of a chunk body; lines without a colon are skipped, a later key replaces
// an earlier one; surrounding whitespace (NUL bytes of padding too) goes.
GuanoFields ParseGuanoText(std::string_view text);

// The value of a key; nothing when the fields have none.
const std::string* FindGuanoValue(const GuanoFields& fields, std::string_view key);

// The GUANO fields of a WAV file that has a "guan" chunk; nothing when it has none or
// cannot be read. Chunks are walked by their sizes, never past the file's end.
std::optional<GuanoFields> ReadGuanoFields(const std::string& path);

}  // namespace tk6200
