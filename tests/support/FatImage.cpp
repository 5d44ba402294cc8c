/*
 * Makes FAT volumes in image files with mkfs.fat or the program's own quick format, fills and
 * lists them through mtools and checks them with fsck.fat. For raw access, the boot sector is read
 * into an ImageLayout, which turns cluster and FAT numbers into byte offsets for reading or
 * patching the file. FatImage reads that layout anew on each call, so a patched boot sector counts
 * from the next call on. Reads that run past the end differ: ReadAt returns the bytes there were,
 * while ReadImage throws.
 */
#include "support/FatImage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "card/operations/VolumeFormatService.h"

namespace tk6200::test {

std::string FindTool(const std::string& name) {
  std::string path;
  if (RunCommand("command -v " + ShellQuote(name), &path) == 0) {
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty()) return path;
  }
  // These folders often hold mkfs.fat and fsck.fat but may be absent from an ordinary user's PATH.
  for (const char* folder : {"/usr/sbin/", "/sbin/"}) {
    std::string candidate = folder + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return "";
}

bool FatToolsAvailable() {
  // The static makes the search run once per process, as each lookup starts a shell.
  static const bool available = [] {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "mdir", "mtype", "minfo", "mmd",
                             "mdel", "mlabel", "mattrib"})
      if (FindTool(tool).empty()) return false;
    return true;
  }();
  return available;
}

std::string RawName(const std::string& name) {
  std::string base = name, ext;
  // The first dot splits the name, and each part is padded with blanks or cut: "CARD.TXT" becomes
  // "CARD    TXT", and "LONGFILENAME" becomes "LONGFILE" and three blanks. Case is kept, so
  // callers pass capitals to match short entries on disk.
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + ext;
}

FatImage::FatImage(const TempDir& dir, const std::string& name)
    : dir_(dir), path_(dir.File(name)) {}

std::string FatImage::MtoolsCommand(const std::string& tool) const {
  // The trailing blank lets callers append their arguments directly.
  return "MTOOLS_SKIP_CHECK=1 " + tool + " -i " + ShellQuote(path_) + " ";
}

bool FatImage::Make(const FatImageOptions& options) {
  std::error_code ec;
  std::filesystem::remove(path_, ec);  // mkfs.fat -C creates a new file only
  std::string command = "mkfs.fat -F " + std::to_string(options.fatBits) + " -S 512 -s " +
                        std::to_string(options.sectorsPerCluster);
  if (!options.label.empty()) command += " -n " + ShellQuote(options.label);
  // Left unquoted so that the shell splits it into separate options.
  if (!options.extraArgs.empty()) command += " " + options.extraArgs;
  command += " -C " + ShellQuote(path_) + " " + std::to_string(options.sizeKiB) + " >/dev/null";
  return RunCommand(command) == 0;
}

bool FatImage::MakeOurs(uint64_t bytes, const std::string& label) {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  { std::ofstream create(path_, std::ios::binary); }
  // Growing an empty file makes all its bytes read as zero, which is what volumeIsZeroed promises
  // the formatter below.
  std::filesystem::resize_file(path_, bytes, ec);
  if (ec) return false;
  FormatRequest request;
  request.label = label;
  request.hiddenSectors = 0;
  request.volumeIsZeroed = true;
  return QuickFormatFat32(path_, request).returnValue == kFormatSuccess;
}

// Needs a FAT32 image whose clusters from 3 on are free, and a depth of at least 1. With depth 3
// the root names cluster 3, which names 4, which names 5; each folder takes one cluster.
void FatImage::MakeNestedFolders(uint32_t depth) {
  ImageLayout l = Layout();
  const uint32_t first = 3;  // after the root of a fresh image
  const size_t clusterBytes = l.ClusterBytes();
  std::vector<uint8_t> data(size_t{depth} * clusterBytes, 0);
  auto entry = [](uint8_t* e, const char* name, uint32_t cluster) {
    std::memcpy(e, name, 11);
    e[11] = 0x10;
    // A directory entry keeps the cluster number in two halves: the high 16 bits at byte 20, the
    // low 16 bits at byte 26.
    e[20] = static_cast<uint8_t>(cluster >> 16);
    e[21] = static_cast<uint8_t>(cluster >> 24);
    e[26] = static_cast<uint8_t>(cluster);
    e[27] = static_cast<uint8_t>(cluster >> 8);
  };
  for (uint32_t i = 0; i < depth; ++i) {
    uint8_t* c = &data[i * clusterBytes];
    uint32_t self = first + i;
    uint32_t parent = i == 0 ? 0 : self - 1;  // ".." of a folder in the root names 0
    entry(c, ".          ", self);
    entry(c + 32, "..         ", parent);
    // The innermost folder gets no child; the zero bytes after its ".." entry end the directory.
    if (i + 1 < depth) entry(c + 64, "D          ", self + 1);
  }
  WriteAt(l.ClusterOffset(first), data);
  // With the top byte set below, each entry reads 0x0FFFFFFF, the end of a chain, since no folder
  // goes on into a second cluster.
  std::vector<uint8_t> fat(size_t{depth} * 4, 0xFF);
  for (uint32_t i = 0; i < depth; ++i) fat[i * 4 + 3] = 0x0F;
  // Every FAT copy gets the same entries, as fsck.fat reports copies that differ.
  for (uint32_t copy = 0; copy < l.numFats; ++copy) WriteAt(l.FatOffset(copy) + 4ull * first, fat);
  std::vector<uint8_t> rootEntry(32, 0);
  entry(rootEntry.data(), "D          ", first);
  // A first byte of 0 marks the end of the directory, so entries already in the root, such as the
  // volume label, stay. Only the root's first cluster is searched.
  int slot = 0;
  auto slots = RootSlots();
  while (slot < static_cast<int>(slots.size()) && slots[slot][0] != 0) ++slot;
  WriteAt(l.ClusterOffset(l.rootCluster) + 32ull * slot, rootEntry);
  uint64_t fsInfo = l.fsInfoSector * 512ull;
  // FSInfo holds the free cluster count at 488 and the hint for the next free cluster at 492. For
  // depth 3 the count drops by 3 and the hint becomes 6.
  PutLe32At(fsInfo + 488, Le32At(fsInfo + 488) - depth);
  PutLe32At(fsInfo + 492, first + depth);
}

bool FatImage::AddFile(const std::string& cardPath, const std::string& content) {
  // The counter gives each upload of this image its own host file: upload-1, upload-2 and so on.
  std::string local = dir_.File("upload-" + std::to_string(++fileCounter_));
  WriteText(local, content);
  // The -o option overwrites an existing file without asking, as nobody is there to answer a
  // prompt.
  return RunCommand(MtoolsCommand("mcopy -o") + ShellQuote(local) + " " + ShellQuote(cardPath)) ==
         0;
}

bool FatImage::MakeDir(const std::string& cardPath) {
  return RunCommand(MtoolsCommand("mmd") + ShellQuote(cardPath)) == 0;
}

bool FatImage::Delete(const std::string& cardPath) {
  return RunCommand(MtoolsCommand("mdel") + ShellQuote(cardPath)) == 0;
}

std::string FatImage::Type(const std::string& cardPath, bool* ok) {
  std::string out;
  int rc = RunCommand(MtoolsCommand("mtype") + ShellQuote(cardPath), &out);
  if (ok != nullptr) *ok = rc == 0;
  return rc == 0 ? out : std::string();
}

std::vector<std::string> FatImage::ListAll() {
  std::string out;
  RunCommand(MtoolsCommand("mdir -/ -b") + "::/", &out);
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

FsckResult FatImage::Fsck() {
  return FsckImage(path_);
}

// Returns fewer bytes than asked, or none, when the range passes the end of the file, so callers
// check the size.
std::vector<uint8_t> FatImage::ReadAt(uint64_t offset, size_t length) {
  std::ifstream in(path_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<uint8_t> bytes(length);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

void FatImage::WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes) {
  // Opening for both reading and writing keeps the rest of the image; output alone would truncate
  // it.
  std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(static_cast<std::streamoff>(offset));
  io.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void FatImage::PutLe16At(uint64_t offset, uint16_t value) {
  WriteAt(offset, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

void FatImage::PutLe32At(uint64_t offset, uint32_t value) {
  WriteAt(offset, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

uint32_t FatImage::Le32At(uint64_t offset) {
  std::vector<uint8_t> b = ReadAt(offset, 4);
  // A short read gives 0, which in a FAT looks the same as a free cluster.
  if (b.size() < 4) return 0;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

ImageLayout FatImage::Layout() {
  return ReadImageLayout(path_);
}

uint32_t FatImage::FatEntry(uint32_t cluster, uint32_t copy) {
  // FAT32 entries are 4 bytes wide: with 32 reserved sectors, cluster 3 in copy 0 lies at 32 * 512
  // + 12 = 16396. The reserved top bits are kept here, unlike in ImageFatEntry.
  return Le32At(Layout().FatOffset(copy) + 4ull * cluster);
}

// Changes a single FAT copy; keeping the copies equal takes one call for each.
void FatImage::SetFatEntry(uint32_t cluster, uint32_t value, uint32_t copy) {
  PutLe32At(Layout().FatOffset(copy) + 4ull * cluster, value);
}

// Reads this one cluster and does not follow its chain. A 512-byte cluster gives 16 slots.
std::vector<std::array<uint8_t, 32>> FatImage::ClusterSlots(uint32_t cluster) {
  ImageLayout l = Layout();
  std::vector<uint8_t> bytes = ReadAt(l.ClusterOffset(cluster), l.ClusterBytes());
  std::vector<std::array<uint8_t, 32>> slots(bytes.size() / 32);
  for (size_t i = 0; i < slots.size(); ++i) std::memcpy(slots[i].data(), &bytes[i * 32], 32);
  return slots;
}

int FatImage::FindSlot(uint32_t dirCluster, const std::string& rawName) {
  auto slots = ClusterSlots(dirCluster);
  for (size_t i = 0; i < slots.size(); ++i) {
    // Attribute 0x0F marks a long-name entry, which has no short name in its first 11 bytes.
    // rawName must hold at least 11 bytes, as RawName makes it.
    if (slots[i][11] != 0x0F && std::memcmp(slots[i].data(), rawName.data(), 11) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

uint32_t FatImage::SlotCluster(const std::array<uint8_t, 32>& slot) {
  return (static_cast<uint32_t>(slot[20] | (slot[21] << 8)) << 16) | (slot[26] | (slot[27] << 8));
}

ImageLayout ReadImageLayout(const std::string& image) {
  ImageLayout l;
  std::vector<uint8_t> s;
  try {
    s = ReadImage(image, 0, 512);
  } catch (const std::runtime_error&) {
    // An image that is missing or shorter than a sector gives a layout of zeros instead of an
    // exception.
    return l;
  }
  auto u16 = [&](size_t o) { return static_cast<uint32_t>(s[o] | (s[o + 1] << 8)); };
  auto u32 = [&](size_t o) {
    return s[o] | (s[o + 1] << 8) | (s[o + 2] << 16) | (static_cast<uint32_t>(s[o + 3]) << 24);
  };
  l.bytesPerSector = u16(11);
  l.sectorsPerCluster = s[13];
  l.reservedSectors = u16(14);
  l.numFats = s[16];
  // FAT32 leaves the 16-bit size at 0 and uses the 32-bit field; the total sector count below is
  // chosen the same way.
  l.fatSectors = u16(22) != 0 ? u16(22) : u32(36);
  l.totalSectors = u16(19) != 0 ? u16(19) : u32(32);
  l.hiddenSectors = u32(28);
  // The root cluster and the FSInfo sector have these offsets on FAT32 only; a FAT16 boot sector
  // keeps other data there.
  l.rootCluster = u32(44);
  l.fsInfoSector = u16(48);
  l.firstDataSector = l.reservedSectors + l.numFats * l.fatSectors;
  // Guards against a division by zero and against unsigned wraparound; otherwise dataClusters
  // stays 0.
  if (l.sectorsPerCluster != 0 && l.totalSectors > l.firstDataSector)
    l.dataClusters = (l.totalSectors - l.firstDataSector) / l.sectorsPerCluster;
  return l;
}

std::vector<uint8_t> ReadImage(const std::string& image, uint64_t offset, size_t length) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<uint8_t> bytes(length);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
  // A partial read sets the fail state too, so the returned vector is always full.
  if (!in) throw std::runtime_error("cannot read " + image);
  return bytes;
}

uint32_t ReadLe32(const std::string& image, uint64_t offset) {
  std::vector<uint8_t> b = ReadImage(image, offset, 4);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t ImageFatEntry(const std::string& image, const ImageLayout& layout, uint32_t cluster) {
  return ReadLe32(image, layout.FatOffset(0) + 4ull * cluster) & 0x0FFFFFFF;
}

void MakeSparseFile(const std::string& path, uint64_t size) {
  std::filesystem::remove(path);
  // resize_file needs an existing file, so an empty one is created first.
  std::ofstream(path, std::ios::binary).flush();
  std::filesystem::resize_file(path, size);
}

int MakeFat(const std::string& path, const std::string& arguments) {
  return RunCommand(ShellQuote(FindTool("mkfs.fat")) + " " + arguments + " " + ShellQuote(path) +
                    " >/dev/null");
}

std::string Mtools(const std::string& tool, const std::string& image, const std::string& arguments,
                   int* status) {
  std::string out;
  int rc = RunCommand("MTOOLS_SKIP_CHECK=1 " + tool + " -i " + ShellQuote(image) + " " + arguments,
                      &out);
  if (status != nullptr) *status = rc;
  return out;
}

int Mcopy(const std::string& image, const std::string& hostPath, const std::string& cardPath) {
  int status = 0;
  Mtools("mcopy", image, "-o " + ShellQuote(hostPath) + " " + ShellQuote("::" + cardPath), &status);
  return status;
}

FsckResult FsckImage(const std::string& image) {
  FsckResult result;
  // Standard error is merged in, so messages from either stream reach the output and the
  // complaints.
  result.exitCode =
      RunCommand("(" + ShellQuote(FindTool("fsck.fat")) + " -n " + ShellQuote(image) + " 2>&1)",
                 &result.output);
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.rfind("fsck.fat ", 0) == 0) continue;
    // Skips a summary such as "card.img: 3 files, 10/67000 clusters"; other lines left over count
    // as complaints.
    if (line.find(" files, ") != std::string::npos && line.find(" clusters") != std::string::npos)
      continue;
    result.complaints.push_back(line);
  }
  return result;
}

std::string FsckProblems(const std::string& image) {
  FsckResult result = FsckImage(image);
  // Exit code 0 is not enough: a single complaint line also makes the whole output come back.
  if (result.Clean()) return "";
  return "fsck.fat exit " + std::to_string(result.exitCode) + ":\n" + result.output;
}

}  // namespace tk6200::test
