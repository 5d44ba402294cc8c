/*
 * Keeps the list of files in one folder as two text files and reads it back. Load first gathers
 * details from the JSON lines, keyed by name, then walks the checksum lines, so an entry exists
 * only where a checksum line does and gets its details when the names match. Add and ByName work
 * on the list in memory through an index of names; nothing reaches the disk until Save. The JSON
 * parser reads just the layout Save writes, one object to a line, so the two must change together.
 */
#include "card/offload/NightManifest.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <vector>

#include "datafiles/RecordingJson.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

constexpr size_t kMostRecordBytes = 64u << 20;

std::string ReadText(const std::string& path) {
  RegularFileReader in;
  std::vector<uint8_t> bytes;
  if (in.Open(path) != 0 || in.ReadAll(bytes, kMostRecordBytes) != 0) return {};
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

bool IsHex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// For example 0xE9 takes two bytes: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give
// 0xA9. The one caller passes four hexadecimal digits, so c never exceeds 0xFFFF.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The members of one flat JSON object written on one line by Save: strings and whole
// numbers. Anything else ends the parse with what was read.
std::map<std::string, std::string> ParseFlatObject(const std::string& line) {
  std::map<std::string, std::string> members;
  size_t at = line.find('{');
  if (at == std::string::npos) return members;
  ++at;
  auto skipBlanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  // Starts on the opening quote and leaves the cursor just past the closing one. False means that
  // no string began here, an escape was bad or the line ended too soon; the caller then stops
  // without storing the member.
  auto readString = [&](std::string& out) {
    if (at >= line.size() || line[at] != '"') return false;
    for (++at; at < line.size(); ++at) {
      char c = line[at];
      if (c == '"') {
        ++at;
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++at >= line.size()) return false;
      switch (line[at]) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          if (at + 4 >= line.size() || !IsHex(line.substr(at + 1, 4))) return false;
          AppendUtf8(out, static_cast<uint32_t>(std::stoul(line.substr(at + 1, 4), nullptr, 16)));
          at += 4;
          break;
        default:
          out += line[at];
          break;
      }
    }
    return false;
  };
  while (true) {
    skipBlanks();
    std::string key, value;
    if (!readString(key)) break;
    skipBlanks();
    if (at >= line.size() || line[at] != ':') break;
    ++at;
    skipBlanks();
    if (at < line.size() && line[at] == '"') {
      if (!readString(value)) break;
    } else {
      // Digits stay text until Number converts them. A value such as true stores an empty string,
      // and the missing comma after it ends the parse.
      while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        value += line[at++];
    }
    members[key] = value;
    skipBlanks();
    if (at >= line.size() || line[at] != ',') break;
    ++at;
  }
  return members;
}

// Empty text gives 0, as does text with a non-digit. The bound returns 0 before the sum can wrap:
// UINT64_MAX / 10 - 9 is 1844674407370955152, and ten times that plus 9 is still below UINT64_MAX.
uint64_t Number(const std::string& text) {
  uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || value > UINT64_MAX / 10 - 9) return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

bool ParseChecksumLine(const std::string& line, std::string* sha256, std::string* name) {
  // 64 digits, two separator characters and at least one character of name make 67, the shortest
  // line accepted.
  if (line.size() < 67 || !IsHex(line.substr(0, 64)) || line[64] != ' ' ||
      (line[65] != ' ' && line[65] != '*'))
    return false;
  *sha256 = line.substr(0, 64);
  for (char& c : *sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  *name = line.substr(66);
  return true;
}

std::string UtcTimeText() {
  using namespace std::chrono;
  // Rounding down to whole days leaves the time of day as the remainder: 90,061 seconds after the
  // epoch is one day and 3,661 seconds, so 1970-01-02T01:01:01Z.
  const auto now = floor<seconds>(system_clock::now());
  const auto days = floor<std::chrono::days>(now);
  const year_month_day date{days};
  const hh_mm_ss<seconds> time{now - days};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

void NightManifest::Load() {
  entries_.clear();
  byName_.clear();
  std::map<std::string, std::map<std::string, std::string>> details;
  for (const std::string& line : Lines(ReadText(folder_ + "/" + kOffloadRecordName))) {
    if (line.find("\"sha256\"") == std::string::npos) continue;
    auto members = ParseFlatObject(line);
    if (!members["name"].empty()) details[members["name"]] = std::move(members);
  }
  for (const std::string& line : Lines(ReadText(folder_ + "/" + kChecksumFileName))) {
    ManifestEntry entry;
    if (!ParseChecksumLine(line, &entry.sha256, &entry.name)) continue;
    if (auto it = details.find(entry.name); it != details.end()) {
      auto& m = it->second;
      // operator[] gives an empty string for a member the line lacked, which Number turns into 0.
      entry.size = Number(m["size"]);
      entry.source = m["source"];
      entry.clusters = static_cast<uint32_t>(Number(m["clusters"]));
      entry.recorded = m["recorded"];
      entry.position = m["position"];
      entry.damage = m["damage"];
    }
    Add(std::move(entry));
  }
}

// The pointer leads into entries_, so it holds only until the next Add or Load, which may move or
// clear the vector.
const ManifestEntry* NightManifest::ByName(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

// An entry with a known name replaces the old one in its place. Entries are never removed singly,
// so the positions in byName_ stay right.
void NightManifest::Add(ManifestEntry entry) {
  if (auto it = byName_.find(entry.name); it != byName_.end()) {
    entries_[it->second] = std::move(entry);
    return;
  }
  byName_[entry.name] = entries_.size();
  entries_.push_back(std::move(entry));
}

int NightManifest::Save(const std::string& cardLabel, const std::string& cardSerial,
                        const std::string& time) const {
  std::string sums;
  std::string record = "{\n  \"card\": {\"label\": " + JsonString(cardLabel) +
                       ", \"serial\": " + JsonString(cardSerial) +
                       "},\n  \"time\": " + JsonString(time) + ",\n  \"files\": [";
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ManifestEntry& e = entries_[i];
    // Names never hold a line feed or backslash (they are checked file names), so every
    // line is one `sha256sum -c` reads without escapes.
    sums += e.sha256 + "  " + e.name + "\n";
    // Each object must stay on one line and keep its name and sha256 members, as Load picks out
    // and parses single lines.
    record +=
        std::string(i == 0 ? "\n" : ",\n") + "    {\"name\": " + JsonString(e.name) +
        ", \"sha256\": " + JsonString(e.sha256) + ", \"size\": " + std::to_string(e.size) +
        ", \"source\": " + JsonString(e.source) + ", \"clusters\": " + std::to_string(e.clusters) +
        ", \"recorded\": " + JsonString(e.recorded) + ", \"position\": " + JsonString(e.position) +
        ", \"damage\": " + JsonString(e.damage) + "}";
  }
  record += entries_.empty() ? "]\n}\n" : "\n  ]\n}\n";
  // The checksums go first, since Load lists only what they name: a stop between the two writes
  // can leave new files listed without their details, but still listed.
  if (int rc = WriteFileAtomically(folder_ + "/" + kChecksumFileName, sums); rc != 0) return rc;
  return WriteFileAtomically(folder_ + "/" + kOffloadRecordName, record);
}

}  // namespace tk6200
