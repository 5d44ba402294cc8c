/*
 * Counts the card files whose contents have no match in the given archives. It first walks the
 * archives and collects the hashes from each checksum record, grouped by the present size of the
 * file they belong to. Each card file is then looked up by size, and only a size match causes it
 * to be read and hashed. Whatever cannot be confirmed, such as an unreadable record or a short
 * read, leaves the file counted.
 */
#include "card/offload/UnarchivedFiles.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "app/Sha256.h"
#include "card/offload/NightManifest.h"
#include "platform/FileSystemCalls.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

// The archive folders hold <site>/<night>/SHA256SUMS; a little deeper is looked at too.
constexpr int kDeepestRecord = 3;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The search for a slash starts at index 1, past the leading one, so "/NIGHT/PROFILE.INI" is not
// taken for a root file and still counts.
bool IsOurOwnFile(const SourceFile& file) {
  const std::string path = Upper(file.path);
  if (path.find('/', 1) != std::string::npos) return false;
  return path == "/PROFILE.INI" || (path.size() > 4 && path.substr(path.size() - 4) == ".LST");
}

std::string ReadText(const fs::path& path) {
  RegularFileReader in;
  std::vector<uint8_t> bytes;
  const std::u8string text = path.u8string();
  if (in.Open(std::string(text.begin(), text.end())) != 0 || in.ReadAll(bytes, 64u << 20) != 0)
    return {};
  return std::string(bytes.begin(), bytes.end());
}

// size -> hashes of the archived files that stand where their records say.
using ArchivedHashes = std::map<uint64_t, std::set<std::string>>;

void AddRecord(const fs::path& record, ArchivedHashes& hashes) {
  const std::string text = ReadText(record);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string sha256, name;
    if (ParseChecksumLine(text.substr(at, end - at), &sha256, &name)) {
      const std::u8string path =
          (record.parent_path() / fs::path(std::u8string(name.begin(), name.end()))).u8string();
      struct stat st {};
      // The size comes from the disk and the hash from the record; a listed file that is gone adds
      // nothing.
      if (StatPath(std::string(path.begin(), path.end()), &st) == 0 && S_ISREG(st.st_mode))
        hashes[static_cast<uint64_t>(st.st_size)].insert(sha256);
    }
    at = end + 1;
  }
}

}  // namespace

UnarchivedFiles CountUnarchived(OffloadSource& source, const std::vector<std::string>& archives) {
  ArchivedHashes hashes;
  for (const std::string& archive : archives) {
    std::error_code error;
    fs::recursive_directory_iterator it(fs::path(std::u8string(archive.begin(), archive.end())),
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      // Entries directly in the archive have depth 0, so <site>/<night>/SHA256SUMS is at depth 2;
      // folders at depth 3 are seen but not entered.
      if (it.depth() >= kDeepestRecord) it.disable_recursion_pending();
      if (it->path().filename() == kChecksumFileName) AddRecord(it->path(), hashes);
    }
  }
  UnarchivedFiles count;
  for (const SourceFile& file : source.Files()) {
    if (file.readableBytes == 0 || IsOurOwnFile(file)) continue;
    // A damaged file is archived only as far as it was readable, so that length is the key: with
    // 600 of 1000 bytes readable, 600 is looked up, yet 1000 is added below if it is unarchived.
    auto sized = hashes.find(file.readableBytes);
    bool archived = false;
    if (sized != hashes.end()) {
      Sha256 hash;
      const SourceRead read = source.Read(file, [&hash](const uint8_t* bytes, size_t length) {
        hash.Update(bytes, length);
        return true;
      });
      archived =
          read.bytes == file.readableBytes && sized->second.count(Sha256::Hex(hash.Finish())) != 0;
    }
    if (!archived) {
      ++count.files;
      count.bytes += file.size;
    }
  }
  return count;
}

}  // namespace tk6200
