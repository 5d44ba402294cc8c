#include "profiles/ProfileFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tk6200 {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForReading(const std::string& path) {
  if (path.empty()) return nullptr;
  return FilePtr(std::fopen(path.c_str(), "rb"));
}

// The length of an opened file; nullopt when it is not a plain file with a known size.
std::optional<std::uintmax_t> FileLength(const std::string& path) {
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(std::filesystem::path(path), error);
  if (error) return std::nullopt;
  return length;
}

// Reads exactly size bytes; false when the file ends early or a read fails.
bool ReadExactly(std::FILE* file, void* buffer, std::size_t size) {
  return size == 0 || std::fread(buffer, 1, size, file) == size;
}

// Writes all bytes and closes the file; any failure on the way, including one that
// only shows when the buffered data reaches the disk, counts.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

std::string WrongFormatMessage(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}

std::string CannotReadMessage(const std::string& path) {
  return "Can not read file " + path + " !";
}

std::string CannotWriteMessage(const std::string& path) {
  return "Can not write to file " + path + " !";
}

ProfileCollectionData ReadProfileCollection(const std::string& path) {
  ProfileCollectionData data;
  FilePtr file = OpenForReading(path);
  if (!file) return data;
  data.fileName = path;
  data.isNew = false;

  const auto length = FileLength(path);
  if (!length || *length > kMaxProfiles * kProfileRecSize || *length % kProfileRecSize != 0) {
    data.message = WrongFormatMessage(path);
    return data;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(*length));
  if (!ReadExactly(file.get(), bytes.data(), bytes.size())) {
    data.message = WrongFormatMessage(path);
    return data;
  }
  for (std::size_t offset = 0; offset < bytes.size(); offset += kProfileRecSize) {
    // A record without a name is not a profile.
    if (bytes[offset] == 0) continue;
    data.records.push_back(FromBytes(bytes.data() + offset));
  }
  return data;
}

std::string WriteProfileCollection(const std::string& path, std::span<const ProfileRec> records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * kProfileRecSize);
  for (const ProfileRec& record : records) {
    const ProfileBytes one = ToBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  if (!WriteWholeFile(path, bytes.data(), bytes.size())) return CannotWriteMessage(path);
  return {};
}

std::string ReadSingleProfile(const std::string& path, ProfileRec& record) {
  FilePtr file = OpenForReading(path);
  if (!file) return CannotReadMessage(path);
  const auto length = FileLength(path);
  if (!length || *length == 0 || *length % kProfileRecSize != 0) return WrongFormatMessage(path);
  ProfileBytes bytes;
  if (!ReadExactly(file.get(), bytes.data(), bytes.size())) return WrongFormatMessage(path);
  record = FromBytes(bytes.data());
  return {};
}

std::string WriteSingleProfile(const std::string& path, const ProfileRec& record) {
  const ProfileBytes bytes = ToBytes(record);
  if (!WriteWholeFile(path, bytes.data(), bytes.size())) return CannotWriteMessage(path);
  return {};
}

}  // namespace tk6200
