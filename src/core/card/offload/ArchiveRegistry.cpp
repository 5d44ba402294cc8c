/*
 * Keeps a list of archive folders in a text file in the user's settings folder. Adding one turns
 * it into a normalised absolute path, reads the list, and writes the whole list back only when
 * that path is new. Nothing is cached, so each call goes to the file again.
 */
#include "card/offload/ArchiveRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

// Empty when the environment names no usable folder; the callers then have no registry path.
std::string SettingsFolder() {
#ifdef _WIN32
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || *appData == '\0') return {};
  return std::string(appData) + "\\tk6200";
#else
  // Only an absolute XDG_CONFIG_HOME counts; a relative one falls through to HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return std::string(config) + "/tk6200";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/tk6200";
#endif
}

}  // namespace

std::string ArchiveRegistryPath() {
  const std::string folder = SettingsFolder();
  return folder.empty() ? std::string() : folder + "/archives";
}

std::vector<std::string> KnownArchives() {
  std::vector<std::string> archives;
  const std::string path = ArchiveRegistryPath();
  RegularFileReader in;
  std::vector<uint8_t> bytes;
  if (path.empty() || in.Open(path) != 0 || in.ReadAll(bytes, 1u << 20) != 0) return archives;
  std::string line;
  for (uint8_t b : bytes) {
    // Either character ends a line and empty lines are dropped, so "a\r\nb" gives just "a" and
    // "b".
    if (b == '\n' || b == '\r') {
      if (!line.empty()) archives.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  // The last line may lack its line end.
  if (!line.empty()) archives.push_back(line);
  return archives;
}

int RememberArchive(const std::string& archive) {
  const std::string path = ArchiveRegistryPath();
  if (path.empty()) return ENOENT;
  std::error_code error;
  // The normalising works on the text alone, so "/x/../y" becomes "/y" without a look at the disk,
  // and symbolic links stay as they are.
  const fs::path absolute =
      fs::absolute(fs::path(std::u8string(archive.begin(), archive.end())), error)
          .lexically_normal();
  if (error) return EINVAL;
  const std::u8string text8 = absolute.u8string();
  // Trailing separators are cut so that "/a/b/" and "/a/b" count as one archive; a lone "/" is
  // kept.
  std::string text(text8.begin(), text8.end());
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  std::vector<std::string> archives = KnownArchives();
  if (std::find(archives.begin(), archives.end(), text) != archives.end()) return 0;
  archives.push_back(text);
  // On first use the settings folder may not exist yet, and the file needs it.
  fs::create_directories(fs::path(std::u8string(path.begin(), path.end())).parent_path(), error);
  std::string content;
  for (const std::string& a : archives) content += a + "\n";
  return WriteFileAtomically(path, content);
}

}  // namespace tk6200
