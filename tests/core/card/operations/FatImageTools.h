#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Helpers for tests that judge FAT images with dosfstools and mtools.
namespace tk6200::test {

// The path of a tool (searched in PATH, /usr/sbin and /sbin); empty when missing.
std::string FindTool(const std::string& name);
// True when mkfs.fat, fsck.fat and the mtools used here are all present.
bool HaveFatTools();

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

// Empty when fsck.fat -n finds nothing to report, else its whole output.
std::string FsckProblems(const std::string& image);

// Bytes of an image at a byte offset.
std::vector<uint8_t> ReadImage(const std::string& image, uint64_t offset, size_t length);
uint32_t ReadLe32(const std::string& image, uint64_t offset);

// Blocks of the file actually allocated on the host, in bytes.
uint64_t AllocatedBytes(const std::string& path);

// The parts of a FAT32 image that tests look at.
struct Fat32Geometry {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = 0;
  uint32_t fatCount = 0;
  uint32_t fatSectors = 0;
  uint32_t totalSectors = 0;
  uint32_t hiddenSectors = 0;
  uint32_t rootCluster = 0;
  uint32_t fsInfoSector = 0;
  uint32_t clusterCount = 0;
  uint64_t FatOffset(uint32_t copy) const {
    return (uint64_t{reservedSectors} + uint64_t{copy} * fatSectors) * bytesPerSector;
  }
  uint64_t ClusterOffset(uint32_t cluster) const {
    return (uint64_t{reservedSectors} + uint64_t{fatCount} * fatSectors +
            uint64_t{cluster - 2} * sectorsPerCluster) *
           bytesPerSector;
  }
  uint32_t ClusterBytes() const { return sectorsPerCluster * bytesPerSector; }
};
Fat32Geometry ReadGeometry(const std::string& image);
uint32_t FatEntry(const std::string& image, const Fat32Geometry& g, uint32_t cluster);

}  // namespace tk6200::test
