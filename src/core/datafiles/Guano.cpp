#include "datafiles/Guano.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace tk6200 {
namespace {

uint16_t ReadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A value stays on its line: line breaks and other control characters become blanks,
// surrounding blanks go.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool TwoDigits(const std::string& text, size_t at, int low, int high, int& value) {
  if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
      !std::isdigit(static_cast<unsigned char>(text[at + 1])))
    return false;
  value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value >= low && value <= high;
}

// Days of a month of a year of the 2000s.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<double> ParseCoordinate(const std::string& raw, char positive, char negative,
                                      double limit) {
  std::string text = raw;
  for (char& c : text) {
    // Degree and minute signs as some firmware writes them, and commas as decimal marks.
    if (c == '\'' || c == '"' || static_cast<unsigned char>(c) == 0xB0) c = ' ';
    if (c == ',') c = '.';
  }
  std::string_view rest = Trim(text);
  int sign = 0;
  auto hemisphere = [&](char c) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == positive) return 1;
    if (upper == negative) return -1;
    return 0;
  };
  if (!rest.empty() && (sign = hemisphere(rest.front())) != 0) {
    rest.remove_prefix(1);
  } else if (!rest.empty() && (sign = hemisphere(rest.back())) != 0) {
    rest.remove_suffix(1);
  } else {
    return std::nullopt;  // without a hemisphere the sign would be a guess
  }
  std::vector<std::string> numbers;
  std::string current;
  for (char c : std::string(rest)) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      current += c;
    } else if (c == ' ' || c == '\t') {
      if (!current.empty()) numbers.push_back(current), current.clear();
    } else {
      return std::nullopt;
    }
  }
  if (!current.empty()) numbers.push_back(current);
  auto number = [](const std::string& s, bool integer) -> std::optional<double> {
    size_t dots = 0;
    for (char c : s) dots += c == '.';
    if (dots > 1 || (integer && dots) || s == ".") return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
  };
  double degrees = 0;
  if (numbers.size() == 2) {
    auto whole = number(numbers[0], true);
    auto minutes = number(numbers[1], false);
    if (!whole || !minutes || *minutes >= 60.0) return std::nullopt;
    degrees = *whole + *minutes / 60.0;
  } else if (numbers.size() == 1) {
    auto value = number(numbers[0], false);
    if (!value) return std::nullopt;
    degrees = *value;
  } else {
    return std::nullopt;
  }
  if (degrees > limit) return std::nullopt;
  return sign * degrees;
}

std::string NumberText(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

WaveFormat ReadWaveFormat(const WaveHeader& header) {
  return WaveFormat{ReadLe16(&header[22]), ReadLe32(&header[24]), ReadLe16(&header[32]),
                    ReadLe16(&header[34])};
}

std::optional<std::string> RecordingTimestamp(const std::string& raw) {
  int year = 0, month = 0, day = 0;
  if (!TwoDigits(raw, 0, 0, 99, year) || !TwoDigits(raw, 2, 1, 12, month) ||
      !TwoDigits(raw, 4, 1, 31, day) || day > DaysInMonth(2000 + year, month))
    return std::nullopt;
  char date[16];
  std::snprintf(date, sizeof date, "20%02d-%02d-%02d", year, month, day);
  std::string result = date;
  // The time: "hhmmss" straight after the date, or "hh:mm:ss" after one separator.
  bool colonForm = raw.find(':') != std::string::npos;
  size_t at = colonForm ? 7 : 6;
  size_t step = colonForm ? 3 : 2;
  static constexpr int kHigh[3] = {23, 59, 59};
  for (int part = 0; part < 3; ++part, at += step) {
    int value = 0;
    if (!TwoDigits(raw, at, 0, kHigh[part], value)) break;
    if (colonForm && part > 0 && raw[at - 1] != ':') break;
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02d", value);
    result += part == 0 ? 'T' : ':';
    result += piece;
  }
  return result;
}

std::optional<double> ParseLatitude(const std::string& text) {
  return ParseCoordinate(text, 'N', 'S', 90.0);
}

std::optional<double> ParseLongitude(const std::string& text) {
  return ParseCoordinate(text, 'E', 'W', 180.0);
}

std::string DegreesText(double degrees) {
  return NumberText(degrees, 6);
}

GuanoFields BuildGuanoFields(const DataFileHeader& header, const WaveFormat& format,
                             uint64_t sampleBytes, unsigned timeExpansion) {
  GuanoFields fields{{"GUANO|Version", "1.0"}};
  auto add = [&](const std::string& key, const std::string& value) {
    std::string line = OneLine(value);
    if (!line.empty()) fields.push_back({key, line});
  };
  // The firmware text begins with the recorder's identification: "TK6200   V1...".
  std::string firmware = header.firmware;
  std::string model;
  for (const char* known : {"TK6200", "TK310"})
    if (firmware.rfind(std::string(known) + " ", 0) == 0) model = known;
  if (!model.empty()) {
    add("Make", "Orvanet");
    add("Model", model);
  }
  add("Firmware Version", firmware);
  if (auto timestamp = RecordingTimestamp(header.recordingDate)) add("Timestamp", *timestamp);
  auto latitude = ParseLatitude(header.gpsLatitude);
  auto longitude = ParseLongitude(header.gpsLongitude);
  if (latitude && longitude)
    add("Loc Position", DegreesText(*latitude) + " " + DegreesText(*longitude));
  add("Original Filename", header.recorderFileName);
  if (format.sampleRate != 0) {
    add("Samplerate", std::to_string(format.sampleRate));
    if (format.blockAlign != 0)
      add("Length",
          NumberText(static_cast<double>(sampleBytes / format.blockAlign) / format.sampleRate, 6));
  }
  if (timeExpansion > 1) add("TE", std::to_string(timeExpansion));
  // What the block holds beyond the well-known fields, as stored.
  add("ORV|GPS Time", header.gpsTime);
  if (!latitude || !longitude) {
    add("ORV|GPS Latitude", header.gpsLatitude);
    add("ORV|GPS Longitude", header.gpsLongitude);
  }
  if (!RecordingTimestamp(header.recordingDate)) add("ORV|Recording Date", header.recordingDate);
  return fields;
}

std::string GuanoText(const GuanoFields& fields) {
  std::string text;
  for (const auto& field : fields) text += field.key + ": " + field.value + "\n";
  return text;
}

std::string GuanoChunk(const GuanoFields& fields) {
  std::string body = GuanoText(fields);
  std::string chunk(kGuanoChunkId, 4);
  uint8_t size[4];
  WriteLe32(size, static_cast<uint32_t>(body.size()));
  chunk.append(reinterpret_cast<const char*>(size), 4);
  chunk += body;
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

GuanoFields ParseGuanoText(std::string_view text) {
  GuanoFields fields;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string key(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    if (key.empty()) continue;
    bool replaced = false;
    for (auto& field : fields)
      if (field.key == key) field.value = value, replaced = true;
    if (!replaced) fields.push_back({key, value});
  }
  return fields;
}

std::optional<GuanoFields> ReadGuanoFields(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) ||
      std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return std::nullopt;
  in.seekg(0, std::ios::end);
  uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  uint64_t at = 12;
  // A guan body is text of a few hundred bytes; anything huge is not ours to read.
  constexpr uint32_t kLargestBody = 1u << 20;
  while (at + 8 <= fileSize) {
    in.seekg(static_cast<std::streamoff>(at));
    uint8_t head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
    uint32_t size = ReadLe32(head + 4);
    if (std::string_view(reinterpret_cast<char*>(head), 4) == kGuanoChunkId) {
      if (size > kLargestBody || at + 8 + size > fileSize) return std::nullopt;
      std::string body(size, '\0');
      if (!in.read(body.data(), size)) return std::nullopt;
      return ParseGuanoText(body);
    }
    at += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace tk6200
