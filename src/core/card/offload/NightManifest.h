#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tk6200 {

inline constexpr const char* kChecksumFileName = "SHA256SUMS";
inline constexpr const char* kOffloadRecordName = "offload.json";

// One file of an archive folder and where it came from.
struct ManifestEntry {
  std::string name;    // in the folder
  std::string sha256;  // 64 hexadecimal digits
  uint64_t size = 0;
  std::string source;  // path on the card
  uint32_t clusters = 0;
  std::string recorded;  // ISO 8601, when the recording tells it
  std::string position;  // "latitude longitude" in decimal degrees, when it tells it
  std::string damage;    // why only part of it could be read
};

// The record of an archive folder: SHA256SUMS (what `sha256sum -c` reads) and
// offload.json (the card, the time, and every file with its origin). Both are rewritten
// whole, each atomically, after every group of copies; a file that stands in the folder
// without its line (a stop between the rename and the record) is found by its hash.
class NightManifest {
 public:
  explicit NightManifest(std::string folder) : folder_(std::move(folder)) {}

  // Reads both files where they exist; SHA256SUMS decides which files are listed.
  void Load();
  // Writes both files; 0 or an errno value.
  int Save(const std::string& cardLabel, const std::string& cardSerial,
           const std::string& time) const;

  const std::string& Folder() const { return folder_; }
  const std::vector<ManifestEntry>& Entries() const { return entries_; }
  const ManifestEntry* ByName(const std::string& name) const;
  void Add(ManifestEntry entry);

 private:
  std::string folder_;
  std::vector<ManifestEntry> entries_;
  std::map<std::string, size_t> byName_;
};

// Parses one line of SHA256SUMS ("<hash>  <name>" or "<hash> *<name>"); false when it
// is none.
bool ParseChecksumLine(const std::string& line, std::string* sha256, std::string* name);

// The current UTC time as "2026-12-16T03:40:00Z".
std::string UtcTimeText();

}  // namespace tk6200
