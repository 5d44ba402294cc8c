#include "playlist/PlayListFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace tk6200 {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::optional<std::uintmax_t> FileLength(const std::string& path) {
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(std::filesystem::path(path), error);
  if (error) return std::nullopt;
  return length;
}

std::string WrongFormatMessage(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}

std::string CannotWriteMessage(const std::string& path) {
  return "Can not write to file " + path + " !";
}

}  // namespace

std::string TooLongNameMessage(const std::string& name) {
  return "File name '" + name + "' is too long for a play list (at most " +
         std::to_string(kPlayListNameMax) + " characters)!";
}

PlayListData ReadPlayListFile(const std::string& path) {
  PlayListData data;
  data.fileName = path;
  FilePtr file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!file) return data;
  data.isNew = false;

  const auto length = FileLength(path);
  if (!length || *length > kPlayListMaxFileBytes || *length % kPlayListEntrySize != 0) {
    data.message = WrongFormatMessage(path);
    return data;
  }
  std::vector<char> bytes(static_cast<std::size_t>(*length));
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    data.message = WrongFormatMessage(path);
    return data;
  }
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPlayListEntrySize) {
    const char* entry = bytes.data() + offset;
    if (entry[0] == '\0') continue;
    // An entry filled to its end has no zero byte: the name stops with the entry.
    data.names.emplace_back(entry, std::find(entry, entry + kPlayListEntrySize, '\0'));
  }
  return data;
}

std::string WritePlayListFile(const std::string& path, std::span<const std::string> names) {
  std::vector<char> bytes(names.size() * kPlayListEntrySize, '\0');
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names read from a file may fill an entry; nothing may run into the next one.
    if (names[i].size() > kPlayListEntrySize) return TooLongNameMessage(names[i]);
    std::copy(names[i].begin(), names[i].end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(i * kPlayListEntrySize));
  }
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) return CannotWriteMessage(path);
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok ? std::string() : CannotWriteMessage(path);
}

}  // namespace tk6200
