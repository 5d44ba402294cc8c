/*
 * Drives dosfstools and mtools through the shell and decodes raw image bytes, so tests can judge a
 * FAT image from outside. Tool wrappers build a quoted command line and hand it to RunCommand,
 * while ReadGeometry and FatEntry go through ReadImage. A test reads the geometry first and passes
 * it to FatEntry, which needs it to find the table.
 */
#include "core/card/operations/FatImageTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/AllocatedBytes.h"
#include "support/TempDir.h"

namespace tk6200::test {

std::string FindTool(const std::string& name) {
  std::string path;
  if (RunCommand("command -v " + ShellQuote(name), &path) == 0) {
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty()) return path;
  }
  // An ordinary user's PATH often lacks the sbin folders, where mkfs.fat and fsck.fat usually
  // live.
  for (const char* folder : {"/usr/sbin/", "/sbin/"}) {
    std::string candidate = folder + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool HaveFatTools() {
  for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "mdir", "mtype", "minfo", "mmd", "mdel",
                           "mlabel", "mattrib"}) {
    if (FindTool(tool).empty()) return false;
  }
  return true;
}

void MakeSparseFile(const std::string& path, uint64_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Truncating to zero before extending drops old content, so the whole file reads as zeros
  // without blocks being written.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw std::runtime_error("cannot make " + path);
  ::close(fd);
}

int MakeFat(const std::string& path, const std::string& arguments) {
  // The arguments stay unquoted so that one string can carry several options, as in "-F 32 -n
  // REC01".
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
  // The -o option overwrites an existing name without prompting, which would otherwise stall a
  // test.
  Mtools("mcopy", image, "-o " + ShellQuote(hostPath) + " " + ShellQuote("::" + cardPath), &status);
  return status;
}

std::string FsckProblems(const std::string& image) {
  std::string out;
  int rc = RunCommand(
      "(" + ShellQuote(FindTool("fsck.fat")) + " -n " + ShellQuote(image) + ") 2>&1", &out);
  // A clean check prints the version line and one summary line.
  std::istringstream lines(out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) ++count;
  // Both conditions count: exit status 0 with a third line of output is still returned as a
  // problem.
  if (rc == 0 && count == 2) return "";
  return "fsck.fat exit " + std::to_string(rc) + ":\n" + out;
}

std::vector<uint8_t> ReadImage(const std::string& image, uint64_t offset, size_t length) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<uint8_t> bytes(length);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
  // A short read sets the fail state, so a range past the end throws instead of returning
  // zero-filled bytes.
  if (!in) throw std::runtime_error("cannot read " + image);
  return bytes;
}

uint32_t ReadLe32(const std::string& image, uint64_t offset) {
  auto b = ReadImage(image, offset, 4);
  // Widening before the shift keeps a high top byte out of the sign bit; F8 FF FF 0F gives
  // 0x0FFFFFF8.
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

uint64_t AllocatedBytes(const std::string& path) {
  return test::FileAllocatedBytes(path);
}

Fat32Geometry ReadGeometry(const std::string& image) {
  auto s = ReadImage(image, 0, 512);
  auto u16 = [&](size_t at) { return uint32_t{s[at]} | (uint32_t{s[at + 1]} << 8); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  Fat32Geometry g;
  g.bytesPerSector = u16(11);
  g.sectorsPerCluster = s[13];
  g.reservedSectors = u16(14);
  g.fatCount = s[16];
  // FAT32 leaves the 16-bit count at 19 zero and keeps the real one at 32.
  g.totalSectors = u16(19) != 0 ? u16(19) : u32(32);
  g.hiddenSectors = u32(28);
  g.fatSectors = u32(36);
  g.rootCluster = u32(44);
  g.fsInfoSector = u16(48);
  // A zeroed boot sector would divide by zero here; clusterCount then stays 0.
  if (g.sectorsPerCluster != 0)
    g.clusterCount =
        (g.totalSectors - g.reservedSectors - g.fatCount * g.fatSectors) / g.sectorsPerCluster;
  return g;
}

uint32_t FatEntry(const std::string& image, const Fat32Geometry& g, uint32_t cluster) {
  // The top four bits of a FAT32 entry are reserved, so they are masked off.
  return ReadLe32(image, g.FatOffset(0) + uint64_t{cluster} * 4) & 0x0FFFFFFF;
}

}  // namespace tk6200::test
