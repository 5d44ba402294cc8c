#include "datafiles/CleanFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/PathText.h"

namespace tk6200 {
namespace {

constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kFormatSizeOffset = 16;
constexpr std::size_t kDataSizeOffset = 40;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

CleanResult Failed(std::string message) {
  return {false, std::move(message)};
}

}  // namespace

CleanSizes ComputeCleanSizes(uint32_t formatSize, uint32_t dataSize, uint32_t blockLength,
                             uint64_t sourceSize) {
  const uint32_t declared = formatSize + dataSize + 20u;
  if (sourceSize >= 8 && declared == sourceSize - 8)
    return {declared - blockLength, dataSize - blockLength};
  if (sourceSize >= uint64_t{blockLength} + 8 && declared == sourceSize - blockLength - 8)
    return {declared, dataSize};
  return {static_cast<uint32_t>(sourceSize - blockLength - 8), dataSize - blockLength};
}

std::string SuggestCleanName(const std::string& sourcePath) {
  std::string name = pathtext::SuggestionBaseName(sourcePath);
  auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return name + "_c.";
  return name.insert(dot, "_c");
}

std::string SuggestCleanPath(const std::string& sourcePath) {
  auto last = sourcePath.find_last_of(pathtext::kSeparator);
  if (last == std::string::npos) return SuggestCleanName(sourcePath);
  return sourcePath.substr(0, last + 1) + SuggestCleanName(sourcePath);
}

CleanResult CleanDataFile(const std::string& source, const std::string& target) {
  const std::string readMessage = "Unable to read file '" + source + "'!";
  const std::string createMessage = "Unable to create file '" + target + "'!";
  const std::string writeMessage = "Error while writing file '" + target + "' !";

  fileio::File in = fileio::OpenForReading(source);
  struct stat sourceStat {};
  bool sourceKnown =
      in.IsOpen() ? ::fstat(in.Fd(), &sourceStat) == 0 : ::stat(source.c_str(), &sourceStat) == 0;

  // The target is opened without truncation, so that it can be compared with the source
  // first: emptying the recording itself must never happen.
  struct stat targetStat {};
  if (sourceKnown && ::stat(target.c_str(), &targetStat) == 0 && SameFile(sourceStat, targetStat))
    return Failed(createMessage);
  fileio::File out(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!in.IsOpen()) {
    if (out.IsOpen() && ::fstat(out.Fd(), &targetStat) == 0 && S_ISREG(targetStat.st_mode) &&
        targetStat.st_size > 0 && !(sourceKnown && SameFile(sourceStat, targetStat)))
      (void)::ftruncate(out.Fd(), 0);
    return Failed(readMessage);
  }
  if (!out.IsOpen() || ::fstat(out.Fd(), &targetStat) != 0) return Failed(createMessage);
  if (sourceKnown && SameFile(sourceStat, targetStat)) return Failed(createMessage);
  // Only old content is cut: truncating an empty file makes some file systems flush the
  // whole new content when it is closed.
  if (S_ISREG(targetStat.st_mode) && targetStat.st_size > 0 && ::ftruncate(out.Fd(), 0) != 0)
    return Failed(createMessage);
  if (!sourceKnown) return Failed(readMessage);

  const uint64_t sourceSize = static_cast<uint64_t>(sourceStat.st_size);
  if (sourceSize >= kCleanSizeLimit) return Failed("File size exceeds maximum '" + source + "'!");

  WaveHeader header{};
  RecorderBlock block{};
  bool accepted = false;
  if (fileio::ReadUpTo(in.Fd(), header.data(), header.size()) == header.size() &&
      CheckWaveHeader(header)) {
    std::size_t blockRead = fileio::ReadUpTo(in.Fd(), block.data(), block.size());
    accepted = CheckRecorderBlock(blockRead, block);
  }
  if (!accepted) return Failed("File '" + source + "' has NOT the format of a TK6200 data file!");

  const uint32_t blockLength = RecorderBlockLength(block);
  CleanSizes sizes = ComputeCleanSizes(ReadLe32(&header[kFormatSizeOffset]),
                                       ReadLe32(&header[kDataSizeOffset]), blockLength, sourceSize);
  WriteLe32(&header[kRiffSizeOffset], sizes.riffSize);
  WriteLe32(&header[kDataSizeOffset], sizes.dataSize);

  if (!fileio::WriteAll(out.Fd(), header.data(), header.size()) ||
      !fileio::CopyFileTail(in.Fd(), kWaveHeaderSize + blockLength, out.Fd(), kWaveHeaderSize) ||
      !out.Close())
    return Failed(writeMessage);
  return {true, {}};
}

}  // namespace tk6200
