#include "datafiles/CleanFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/PathText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"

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
  // What the copy really holds after the header: the source's bytes after the block.
  const uint64_t leading = uint64_t{kWaveHeaderSize} + blockLength;
  const uint64_t held = sourceSize > leading ? sourceSize - leading : 0;
  const uint64_t copyRiff = uint64_t{kWaveHeaderSize} - 8 + held;
  const uint64_t declared = uint64_t{formatSize} + dataSize + 20u;
  uint64_t riff = copyRiff;
  uint64_t data = held;
  if (sourceSize >= 8 && declared == sourceSize - 8) {
    riff = declared >= blockLength ? declared - blockLength : 0;
    data = dataSize >= blockLength ? dataSize - blockLength : 0;
  } else if (sourceSize >= uint64_t{blockLength} + 8 && declared == sourceSize - blockLength - 8) {
    riff = declared;
    data = dataSize;
  } else if (dataSize >= blockLength) {
    // A cut-off recording claims more than it holds; an unfinished one (size still 0)
    // claims less than its block: either way the copy's sizes are those of its bytes.
    data = dataSize - blockLength;
  }
  // Never more than the copy holds, so no size wraps or points past the end.
  return {static_cast<uint32_t>(std::min(riff, copyRiff)),
          static_cast<uint32_t>(std::min(data, held))};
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

CleanResult CleanDataFile(const std::string& source, const std::string& target,
                          bool replaceExisting) {
  const std::string readMessage = "Unable to read file '" + source + "'!";
  const std::string createMessage = "Unable to create file '" + target + "'!";
  const std::string writeMessage = "Error while writing file '" + target + "' !";

  // Everything about the source is settled before the target is touched, so a refused
  // source leaves no target behind and an existing one unchanged.
  RegularFileReader in;
  if (in.Open(source) != 0) return Failed(readMessage);
  struct stat sourceStat {};
  if (::fstat(in.Fd(), &sourceStat) != 0) return Failed(readMessage);
  struct stat targetStat {};
  if (::stat(target.c_str(), &targetStat) == 0 && SameFile(sourceStat, targetStat))
    return Failed(createMessage);

  const uint64_t sourceSize = in.Size();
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

  AtomicFileWriter out(target);
  if (out.Open() != 0) return Failed(createMessage);
  if (!fileio::WriteAll(out.Fd(), header.data(), header.size()) ||
      !fileio::CopyFileTail(in.Fd(), kWaveHeaderSize + blockLength, out.Fd(), kWaveHeaderSize))
    return Failed(writeMessage);
  const int committed = out.Commit(replaceExisting ? AtomicFileWriter::Existing::kReplace
                                                   : AtomicFileWriter::Existing::kKeep);
  if (committed == EEXIST) return Failed(createMessage);
  if (committed != 0) return Failed(writeMessage);
  return {true, {}};
}

}  // namespace tk6200
