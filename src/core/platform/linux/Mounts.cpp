/*
 * Finds where a block device is mounted and unmounts it everywhere. The mountinfo text is split
 * into lines and fields, parsed into entries, then filtered by device number or source path.
 * UnmountDevice repeats that whole path after each unmount, so it acts on the current table and
 * not on a stale list.
 */
#include "platform/Mounts.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/OpenCardDevice.h"

namespace tk6200 {
namespace {

// mountinfo writes blanks, tabs, line feeds and backslashes in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // \040 becomes 0*64 + 4*8 + 0 = 32, a blank. A first digit above 3 would not fit a byte; such
    // text, like a cut-off escape, is copied unchanged.
    if (text[i] == '\\' && i + 3 < text.size()) {
      char a = text[i + 1], b = text[i + 2], c = text[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The fields are views into the line, so its text must outlive them. Runs of blanks yield no empty
// fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

// "8:17" gives major 8 and minor 17. On false the outputs are not to be used, as major may already
// be set.
bool ParseDeviceNumber(std::string_view text, unsigned* major, unsigned* minor) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  auto parse = [](std::string_view digits, unsigned* value) {
    unsigned long long v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
      // Checked after each digit, so v cannot overflow however long the text is.
      if (v > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<unsigned>(v);
    return true;
  };
  return parse(text.substr(0, colon), major) && parse(text.substr(colon + 1), minor);
}

// Some file systems, btrfs among them, show an anonymous device number in mountinfo; the source
// path still leads to the real device.
bool SourceIsDevice(const std::string& source, dev_t device) {
  if (source.empty() || source[0] != '/') return false;
  struct stat st {};
  return ::stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  // id parent major:minor root mount-point options [optional fields...] - type source ...
  std::vector<MountEntry> entries;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    auto fields = SplitFields(text.substr(pos, end - pos));
    pos = end + 1;
    if (fields.size() < 5) continue;
    MountEntry entry;
    if (!ParseDeviceNumber(fields[2], &entry.major, &entry.minor)) continue;
    entry.mountPoint = DecodeOctalEscapes(fields[4]);
    // Optional fields vary in number, so the source is found from the dash. In "36 35 8:17 /
    // /media/card rw shared:1 - vfat /dev/sdb1 rw" the dash is field 7 and the source field 9.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 < fields.size()) entry.source = DecodeOctalEscapes(fields[dash + 2]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<MountEntry> MountsOfDevice(dev_t device, const SystemRoots& roots) {
  std::vector<MountEntry> mine;
  for (auto& entry : ParseMountInfo(ReadWholeFile(roots.mountInfo))) {
    if ((entry.major == ::major(device) && entry.minor == ::minor(device)) ||
        SourceIsDevice(entry.source, device))
      mine.push_back(std::move(entry));
  }
  return mine;
}

int UnmountDevice(dev_t device, const SystemRoots& roots) {
  // Reread after every unmount: mounts stacked on the same point show up one by one.
  for (int round = 0; round < 64; ++round) {
    auto mounts = MountsOfDevice(device, roots);
    if (mounts.empty()) return 0;
    // The last entry goes first, as later mounts may lie on or below earlier ones. Flag 0 neither
    // forces nor detaches: a mount in use fails with EBUSY.
    if (::umount2(mounts.back().mountPoint.c_str(), 0) != 0) return errno;
  }
  // The round limit ends the loop if something keeps mounting the device again.
  return EBUSY;
}

int UnmountIfMounted(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  // Only a block device is mounted directly; an image file is never.
  if (!S_ISBLK(st.st_mode)) return 0;
  return UnmountDevice(st.st_rdev);
}

}  // namespace tk6200
