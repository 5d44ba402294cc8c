#include "playlist/PlayListFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "app/Windows1252.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

std::string WrongFormatMessage(const std::string& path) {
  return "Unable to read file " + path + " - wrong format!";
}

std::string CannotWriteMessage(const std::string& path) {
  return "Can not write to file " + path + " !";
}

}  // namespace

std::string CannotReadPlayListMessage(const std::string& path) {
  return "Can not read file " + path + " !";
}

std::string PlayListDisplayName(const std::string& entry) {
  return DecodeWindows1252(entry);
}

std::string TooLongNameMessage(const std::string& name) {
  return "File name '" + PlayListDisplayName(name) + "' is too long for a play list (at most " +
         std::to_string(kPlayListNameMax) + " characters)!";
}

PlayListData ReadPlayListFile(const std::string& path) {
  PlayListData data;
  data.fileName = path;
  RegularFileReader file;
  if (const int error = file.Open(path); error == ENOENT) {
    return data;
  } else if (error != 0) {
    // It exists but cannot be used: it stays new, so saving asks before replacing it.
    data.message = CannotReadPlayListMessage(path);
    return data;
  }
  std::vector<uint8_t> bytes;
  const int error = file.ReadAll(bytes, kPlayListMaxFileBytes);
  if (error != 0 && error != EFBIG) {
    data.message = CannotReadPlayListMessage(path);
    return data;
  }
  data.isNew = false;
  if (error == EFBIG || !DecodePlayList(bytes, data.names)) data.message = WrongFormatMessage(path);
  return data;
}

bool DecodePlayList(std::span<const uint8_t> bytes, std::vector<std::string>& names) {
  names.clear();
  if (bytes.size() > kPlayListMaxFileBytes || bytes.size() % kPlayListEntrySize != 0) return false;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPlayListEntrySize) {
    const char* entry = reinterpret_cast<const char*>(bytes.data() + offset);
    if (entry[0] == '\0') continue;
    // An entry filled to its end has no zero byte: the name stops with the entry.
    names.emplace_back(entry, std::find(entry, entry + kPlayListEntrySize, '\0'));
  }
  return true;
}

std::optional<std::string> PlayListFileBytes(std::span<const std::string> names) {
  std::string bytes(names.size() * kPlayListEntrySize, '\0');
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names read from a file may fill an entry; nothing may run into the next one.
    if (names[i].size() > kPlayListEntrySize) return std::nullopt;
    names[i].copy(bytes.data() + i * kPlayListEntrySize, names[i].size());
  }
  return bytes;
}

std::string WritePlayListFile(const std::string& path, std::span<const std::string> names) {
  for (const std::string& name : names)
    if (name.size() > kPlayListEntrySize) return TooLongNameMessage(name);
  const std::string bytes = *PlayListFileBytes(names);
  // A new file renamed over the old one: a failed write leaves the old list.
  if (path.empty() || WriteFileAtomically(path, bytes) != 0) return CannotWriteMessage(path);
  return {};
}

}  // namespace tk6200
