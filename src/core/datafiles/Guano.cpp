/*
 * Turns a recorder block into an ordered list of key and value fields, writes such a list as a
 * RIFF chunk and reads it back. BuildGuanoFields collects the fields and has MergeGuanoFields lay
 * the survey fields over them; GuanoChunk wraps the lines made by GuanoText. In the other
 * direction ReadGuanoFields finds the chunk in a file and ParseGuanoText splits its body. User
 * input passes the strict CheckGuanoField, while text from a file is read leniently. Nothing is
 * kept between calls.
 */
#include "datafiles/Guano.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "app/SafeText.h"
#include "app/Windows1252.h"
#include "datafiles/FileIo.h"

namespace tk6200 {
namespace {

// Assembled byte by byte, so neither alignment nor the host's byte order matters: 0x44 0xAC gives
// 0xAC44, which is 44100.
uint16_t ReadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A value stays on its line: line breaks and other control characters become blanks,
// surrounding blanks go.
std::string OneLine(std::string text) {
  // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
  // control characters and UTF-8 letters would be blanked.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The cast keeps std::isspace defined for bytes from 0x80 up, which may be negative as plain char.
bool IsBlank(char c) {
  return c == '\0' || std::isspace(static_cast<unsigned char>(c));
}

// The result points into the caller's bytes, so it has to be copied before they go away.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string NumberText(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Zeros go only behind a decimal point: 2.500000 becomes "2.5" and 3.000000 becomes "3", but
  // "100" written with no decimals must not shrink to "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

// The offsets are fixed and no chunk is searched for, so the header must have the canonical layout
// with its format chunk directly after "WAVE".
WaveFormat ReadWaveFormat(const WaveHeader& header) {
  return WaveFormat{ReadLe16(&header[22]), ReadLe32(&header[24]), ReadLe16(&header[32]),
                    ReadLe16(&header[34])};
}

namespace {

// A text of the block within its own span: up to its first zero byte, never into the
// next field's bytes; decoded from the recorder's code page.
std::string SpanText(const RecorderBlock& block, std::size_t offset, std::size_t span) {
  return DecodeWindows1252(SpanBytes(block, offset, span));
}

}  // namespace

GuanoFields BuildGuanoFields(const RecorderBlock& block, const WaveFormat& format,
                             uint64_t sampleBytes, std::optional<int64_t> fileModified,
                             const GuanoSettings& settings) {
  GuanoFields fields{{"GUANO|Version", "1.0"}};
  // A value with nothing left after cleaning adds no field, so the calls below need no checks for
  // empty block texts. Keys are not compared here; each call must bring a new one.
  auto add = [&](const std::string& key, const std::string& value) {
    std::string line = OneLine(value);
    if (!line.empty()) fields.push_back({key, line});
  };
  const std::string_view gpsTime = SpanBytes(block, kGpsTimeOffset, 32);
  const std::string_view longitudeBytes = SpanBytes(block, kGpsLongitudeOffset, 32);
  const std::string_view latitudeBytes = SpanBytes(block, kGpsLatitudeOffset, 32);
  const std::string_view dateBytes = SpanBytes(block, kRecordingDateOffset, 16);
  const std::string firmware = SpanText(block, kFirmwareOffset, kRecorderBlockSize);
  // A block that passed the recorder check is the TK6200's, or the TK310's when its
  // firmware text says so: also a short block without the identification.
  add("Make", "Orvanet");
  // The match is at the start of the text only and includes the blank, so "TK310 1.2" is a TK310
  // while "TK3100" is not.
  add("Model", firmware.rfind("TK310 ", 0) == 0 ? "TK310" : "TK6200");
  add("Firmware Version", firmware);
  GuanoTimestamp stamp = MakeGuanoTimestamp(dateBytes, gpsTime, settings.timeZone, fileModified);
  add("Timestamp", stamp.text);
  // Positions are read from the recorder's bytes, degree signs and all.
  const std::optional<double> latitude = ParseLatitude(latitudeBytes);
  const std::optional<double> longitude = ParseLongitude(longitudeBytes);
  // Half a position is no position: when one coordinate fails to parse, none is written here and
  // both stored texts are kept further down.
  if (latitude && longitude)
    add("Loc Position", DegreesText(*latitude) + " " + DegreesText(*longitude));
  add("Original Filename",
      SpanText(block, kRecorderFileNameOffset, kRecordingDateOffset - kRecorderFileNameOffset));
  if (format.sampleRate != 0) {
    add("Samplerate", std::to_string(format.sampleRate));
    // The integer division drops an incomplete last frame, and the check keeps it from dividing by
    // zero: 1000001 bytes in frames of 2 are 500000 frames, at 500000 Hz a length of "1".
    if (format.blockAlign != 0)
      add("Length",
          NumberText(static_cast<double>(sampleBytes / format.blockAlign) / format.sampleRate, 6));
  }
  if (settings.timeExpansion > 1) add("TE", std::to_string(settings.timeExpansion));
  // What the block holds beyond the well-known fields, as stored.
  add("ORV|GPS Time", DecodeWindows1252(gpsTime));
  if (!latitude || !longitude) {
    add("ORV|GPS Latitude", DecodeWindows1252(latitudeBytes));
    add("ORV|GPS Longitude", DecodeWindows1252(longitudeBytes));
  }
  // With a source named, the stored date text goes along, so a reader can compare it with the
  // Timestamp.
  if (!stamp.source.empty()) {
    add("ORV|Recording Date", DecodeWindows1252(dateBytes));
    add("ORV|Timestamp Source", stamp.source);
  }
  // Merged last, so a survey field overrides a computed one of the same key yet stays in that
  // field's place.
  return MergeGuanoFields(std::move(fields), settings.survey);
}

std::string CheckGuanoField(const GuanoField& field) {
  // Has to come first: front() and back() further down need a key of at least one character.
  if (field.key.empty()) return "A field needs a key before its colon";
  if (field.key == "GUANO|Version") return "GUANO|Version is written by the program";
  for (const std::string* text : {&field.key, &field.value}) {
    if (!IsValidUtf8(*text)) return "'" + field.key + "' is not UTF-8 text";
    for (char c : *text)
      if (c == '\n' || c == '\r' || c == '\0')
        return "'" + field.key + "' must stay on one line (write a line break as \\n)";
  }
  if (field.key.find(':') != std::string::npos)
    return "A key cannot hold a colon: '" + field.key + "'";
  if (field.key.front() == '|' || field.key.back() == '|')
    return "A key needs a name on both sides of '|': '" + field.key + "'";
  if (field.value.empty()) return "'" + field.key + "' has no value";
  return {};
}

std::optional<GuanoField> ParseGuanoFieldArgument(std::string_view text, std::string* message) {
  // Only the first colon splits, so a value may hold more of them: "Note: seen at 21:30" gives the
  // key "Note" and the value "seen at 21:30".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    *message = "Not a 'KEY: VALUE' field: '" + std::string(text) + "'";
    return std::nullopt;
  }
  GuanoField field{std::string(Trim(text.substr(0, colon))),
                   std::string(Trim(text.substr(colon + 1)))};
  if (std::string reason = CheckGuanoField(field); !reason.empty()) {
    *message = reason;
    return std::nullopt;
  }
  return field;
}

std::optional<GuanoFields> ParseSurveyText(std::string_view text, std::string* message) {
  // Left in place, the mark would become part of the first key or hide a leading '#'.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  GuanoFields fields;
  int number = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number in a message is the line's
    // place in the file.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line break. Then end is npos, and npos + 1 wraps to 0, which would
    // hand back the same text forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = Trim(line);
    // Tested after trimming, so an indented '#' starts a comment too.
    if (content.empty() || content.front() == '#') continue;
    std::string reason;
    std::optional<GuanoField> field = ParseGuanoFieldArgument(content, &reason);
    if (!field) {
      *message = "Line " + std::to_string(number) + ": " + reason;
      return std::nullopt;
    }
    // Merging instead of appending keeps keys unique: a repeated key stays at its first place with
    // its last value.
    fields = MergeGuanoFields(std::move(fields), {*field});
  }
  return fields;
}

GuanoFields MergeGuanoFields(GuanoFields fields, const GuanoFields& changes) {
  for (const GuanoField& change : changes) {
    bool replaced = false;
    // The loop does not stop at the first match, so duplicates already in the list all get the new
    // value. Fields added by earlier changes are searched as well, so a key given twice in
    // `changes` ends up once.
    for (GuanoField& field : fields)
      if (field.key == change.key) field.value = change.value, replaced = true;
    if (!replaced) fields.push_back(change);
  }
  return fields;
}

// The pointer leads into `fields` and holds only until that list is changed or destroyed; of
// duplicate keys the first counts.
const std::string* FindGuanoValue(const GuanoFields& fields, std::string_view key) {
  for (const GuanoField& field : fields)
    if (field.key == key) return &field.value;
  return nullptr;
}

// Nothing is escaped, so a line break inside a value would read back as a separate line. OneLine
// and CheckGuanoField keep such values out beforehand.
std::string GuanoText(const GuanoFields& fields) {
  std::string text;
  for (const auto& field : fields) text += field.key + ": " + field.value + "\n";
  return text;
}

std::string GuanoChunk(const GuanoFields& fields) {
  // GUANO asks for an even chunk padded with whitespace inside, so that readers which
  // do not know RIFF pad bytes still find the next chunk.
  std::string body = GuanoText(fields);
  // A body of 31 bytes becomes 32, and the size field counts the blank. It follows the last line
  // break, so ParseGuanoText sees a line without a colon and skips it.
  if (body.size() % 2 != 0) body += ' ';
  std::string chunk(kGuanoChunkId, 4);
  uint8_t size[4];
  WriteLe32(size, static_cast<uint32_t>(body.size()));
  chunk.append(reinterpret_cast<const char*>(size), 4);
  return chunk + body;
}

GuanoFields ParseGuanoText(std::string_view text) {
  GuanoFields fields;
  // Maps each key to its index in `fields`, which keeps the order of the text; an index stays
  // right when the vector grows and moves its elements.
  std::unordered_map<std::string, std::size_t> places;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string key(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    if (key.empty()) continue;
    // Keys may not repeat; where they do, the last value counts.
    auto [at, added] = places.try_emplace(key, fields.size());
    if (added)
      fields.push_back({key, value});
    else
      fields[at->second].value = value;
  }
  return fields;
}

std::optional<GuanoFields> ReadGuanoFields(const std::string& path) {
  // Only a regular file is read, opened without blocking: a FIFO or device never holds a
  // cleaned copy, and opening a FIFO for reading would wait for a writer.
  FileDescriptor file = OpenForReading(path);
  struct stat st {};
  if (!file.IsOpen() || ::fstat(file.Fd(), &st) != 0) return std::nullopt;
  // Each call seeks first, so reads do not depend on one another, and a read cut short by the
  // file's end counts as a failure.
  auto readAt = [&file](uint64_t offset, void* buffer, size_t length) {
    if (::lseek(file.Fd(), static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    return ReadUpTo(file.Fd(), buffer, length) == length;
  };
  uint8_t riff[12];
  if (!readAt(0, riff, 12) || std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return std::nullopt;
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t at = 12;
  // A guan body is text of a few hundred bytes; anything huge is not ours to read.
  constexpr uint32_t kLargestBody = 1u << 20;
  while (at + 8 <= fileSize) {
    uint8_t head[8];
    if (!readAt(at, head, 8)) return std::nullopt;
    uint32_t size = ReadLe32(head + 4);
    if (std::string_view(reinterpret_cast<char*>(head), 4) == kGuanoChunkId) {
      // Both limits are tested before memory is taken for the body. The sum is 64 bits wide, so a
      // huge size field cannot wrap it past the check.
      if (size > kLargestBody || at + 8 + size > fileSize) return std::nullopt;
      std::string body(size, '\0');
      if (!readAt(at + 8, body.data(), size)) return std::nullopt;
      return ParseGuanoText(body);
    }
    // An odd body is followed by a pad byte that its size does not count: size 5 moves on by 8 + 5
    // + 1 = 14. Even a chunk of size 0 advances by 8, so the walk ends.
    at += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace tk6200
