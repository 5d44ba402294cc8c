#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tk6200::test {

// The path of a tool (searched in PATH, /usr/sbin and /sbin); empty when missing.
std::string FindTool(const std::string& name);
// True when mkfs.fat, fsck.fat and the mtools programs are installed.
bool FatToolsAvailable();

#define TK6200_SKIP_WITHOUT_FAT_TOOLS()                       \
  do {                                                        \
    if (!::tk6200::test::FatToolsAvailable())                 \
      GTEST_SKIP() << "mkfs.fat, fsck.fat or mtools missing"; \
  } while (0)

struct FatImageOptions {
  uint32_t sizeKiB = 34000;  // the smallest FAT32 volume with 512-byte clusters
  int sectorsPerCluster = 1;
  int fatBits = 32;
  std::string label = "KORVANEL";
  std::string extraArgs;  // more mkfs.fat options, e.g. "-R 16"

  static FatImageOptions Fat16() {
    FatImageOptions o;
    o.sizeKiB = 16000;
    o.fatBits = 16;
    return o;
  }
  static FatImageOptions WithArgs(std::string args) {
    FatImageOptions o;
    o.extraArgs = std::move(args);
    return o;
  }
  static FatImageOptions Clustered(int sectors, uint32_t kib) {
    FatImageOptions o;
    o.sectorsPerCluster = sectors;
    o.sizeKiB = kib;
    return o;
  }
};

// The layout of an image as read straight from its boot sector, independent of the
// engine under test.
struct ImageLayout {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = 0;
  uint32_t numFats = 0;
  uint32_t fatSectors = 0;
  uint32_t rootCluster = 0;
  uint32_t fsInfoSector = 0;
  uint32_t totalSectors = 0;
  uint32_t hiddenSectors = 0;
  uint32_t firstDataSector = 0;
  uint32_t dataClusters = 0;
  uint32_t ClusterBytes() const { return sectorsPerCluster * 512; }
  uint64_t ClusterOffset(uint32_t cluster) const {
    return (static_cast<uint64_t>(firstDataSector) + (cluster - 2ull) * sectorsPerCluster) * 512;
  }
  uint64_t FatOffset(uint32_t copy) const {
    return (static_cast<uint64_t>(reservedSectors) + copy * static_cast<uint64_t>(fatSectors)) *
           512;
  }
};

struct FsckResult {
  int exitCode = -1;
  std::string output;
  // Lines other than the version line and the summary line: what fsck complained of.
  std::vector<std::string> complaints;
  bool Clean() const { return exitCode == 0 && complaints.empty(); }
};

// A card image made by mkfs.fat and filled by mtools; mtools and fsck.fat judge it.
class FatImage {
 public:
  explicit FatImage(const TempDir& dir, const std::string& name = "card.img");

  bool Make(const FatImageOptions& options = {});
  // A sparse image formatted by our own format (the layout a card gets from us).
  bool MakeOurs(uint64_t bytes, const std::string& label = "KORVANEL");
  // depth folders, each inside the one before, written raw from the first free cluster
  // on (the root holds the first). The FSInfo count is kept true.
  void MakeNestedFolders(uint32_t depth);
  const std::string& Path() const { return path_; }

  // mtools on the image; card paths look like "::/Folder/NAME.TXT".
  bool AddFile(const std::string& cardPath, const std::string& content);
  bool MakeDir(const std::string& cardPath);
  bool Delete(const std::string& cardPath);
  // File content through mtype; empty with ok false when it cannot be read.
  std::string Type(const std::string& cardPath, bool* ok = nullptr);
  // Every file and folder, recursively, as mdir -b names them ("::/Folder/").
  std::vector<std::string> ListAll();
  FsckResult Fsck();

  // Raw access.
  ImageLayout Layout();
  std::vector<uint8_t> ReadAt(uint64_t offset, size_t length);
  void WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes);
  void PutLe16At(uint64_t offset, uint16_t value);
  void PutLe32At(uint64_t offset, uint32_t value);
  uint32_t Le32At(uint64_t offset);
  uint32_t FatEntry(uint32_t cluster, uint32_t copy = 0);
  void SetFatEntry(uint32_t cluster, uint32_t value, uint32_t copy = 0);
  std::vector<std::array<uint8_t, 32>> ClusterSlots(uint32_t cluster);
  std::vector<std::array<uint8_t, 32>> RootSlots() { return ClusterSlots(Layout().rootCluster); }
  // The short entry with this raw 11-byte name in a directory cluster; its index or -1.
  int FindSlot(uint32_t dirCluster, const std::string& rawName);
  static uint32_t SlotCluster(const std::array<uint8_t, 32>& slot);

 private:
  std::string MtoolsCommand(const std::string& tool) const;
  const TempDir& dir_;
  std::string path_;
  int fileCounter_ = 0;
};

// The same on an image file given by its path, for tests that make images of their own.
ImageLayout ReadImageLayout(const std::string& image);
std::vector<uint8_t> ReadImage(const std::string& image, uint64_t offset, size_t length);
uint32_t ReadLe32(const std::string& image, uint64_t offset);
// The FAT entry of a cluster in the first FAT, without its reserved top bits.
uint32_t ImageFatEntry(const std::string& image, const ImageLayout& layout, uint32_t cluster);
// A sparse file of the given size.
void MakeSparseFile(const std::string& path, uint64_t size);
// mkfs.fat with extra arguments on an existing file; its exit status.
int MakeFat(const std::string& path, const std::string& arguments);
// Runs an mtools command ("mdir", "mtype", ...) on the image with the arguments given;
// returns its standard output, and its exit status through status.
std::string Mtools(const std::string& tool, const std::string& image, const std::string& arguments,
                   int* status = nullptr);
// Copies a host file into the image under the given card path (as ::NAME).
int Mcopy(const std::string& image, const std::string& hostPath, const std::string& cardPath);
// fsck.fat -n on an image.
FsckResult FsckImage(const std::string& image);
// Empty when fsck.fat -n finds nothing to report, else its exit code and whole output.
std::string FsckProblems(const std::string& image);

// An 11-byte 8.3 name from "NAME.EXT".
std::string RawName(const std::string& name);

}  // namespace tk6200::test
