#include "datafiles/CleanFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/PathText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kFormatSizeOffset = 16;
constexpr std::size_t kDataSizeOffset = 40;
constexpr uint32_t kPcmFormatSize = 16;
constexpr std::size_t kSampleRateOffset = 24;
constexpr std::size_t kByteRateOffset = 28;
constexpr std::size_t kBlockAlignOffset = 32;

CleanResult Failed(std::string message) {
  return {false, std::move(message)};
}

// The source as cleaning reads it: its header, its checked block and the new sizes.
struct CleanSource {
  WaveHeader header{};
  RecorderBlock block{};
  uint32_t blockLength = 0;
  CleanSizes sizes;
};

// Reads and checks the source's leading bytes; the message when it is refused.
std::optional<CleanSource> ReadCleanSource(RegularFileReader& in, const std::string& source,
                                           std::string* message) {
  const uint64_t sourceSize = in.Size();
  if (sourceSize >= kCleanSizeLimit) {
    *message = "File size exceeds maximum '" + source + "'!";
    return std::nullopt;
  }
  CleanSource read;
  bool accepted = false;
  if (ReadUpTo(in.Fd(), read.header.data(), read.header.size()) == read.header.size() &&
      CheckWaveHeader(read.header)) {
    std::size_t blockRead = ReadUpTo(in.Fd(), read.block.data(), read.block.size());
    accepted = CheckRecorderBlock(blockRead, read.block);
  }
  if (!accepted) {
    *message = "File '" + source + "' has NOT the format of a TK6200 data file!";
    return std::nullopt;
  }
  read.blockLength = RecorderBlockLength(read.block);
  const uint32_t formatSize = ReadLe32(&read.header[kFormatSizeOffset]);
  const uint32_t dataSize = ReadLe32(&read.header[kDataSizeOffset]);
  // The data chunk stands at offset 36, so the format chunk holds 16 bytes; and a data
  // chunk that claims less than the block it begins with (but more than an unfinished
  // recording's 0) cannot be cut into block and samples. A copy of either would carry
  // sizes that point into the wrong bytes.
  if (formatSize != kPcmFormatSize || (dataSize != 0 && dataSize < read.blockLength)) {
    *message = "File '" + source + "' has NOT the format of a TK6200 data file! Its chunk " +
               "sizes disagree (format chunk " + std::to_string(formatSize) + " bytes, data " +
               "chunk " + std::to_string(dataSize) + " bytes, recorder block " +
               std::to_string(read.blockLength) + " bytes): the file is damaged and is not " +
               "copied.";
    return std::nullopt;
  }
  read.sizes = ComputeCleanSizes(formatSize, dataSize, read.blockLength, sourceSize);
  return read;
}

// The source's modification time, the recording's time when its block has no date.
std::optional<int64_t> ModifiedTime(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtime);
}

GuanoFields GuanoOf(int fd, const CleanSource& read, const GuanoSettings& settings) {
  return BuildGuanoFields(read.block, ReadWaveFormat(read.header), read.sizes.dataSize,
                          ModifiedTime(fd), settings);
}

// The format chunk of a time-expanded copy: the sample rate divided (rounded) and the byte
// rate that goes with it. False when the rate would become 0.
bool ExpandTime(WaveHeader& header, unsigned factor) {
  const uint32_t rate = ReadLe32(&header[kSampleRateOffset]);
  const uint32_t expanded = (rate + factor / 2) / factor;
  if (expanded == 0) return false;
  const uint32_t blockAlign = header[kBlockAlignOffset] | (header[kBlockAlignOffset + 1] << 8);
  WriteLe32(&header[kSampleRateOffset], expanded);
  WriteLe32(&header[kByteRateOffset], expanded * blockAlign);
  return true;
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
  std::string name = SuggestionBaseName(sourcePath);
  auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return name + "_c.";
  return name.insert(dot, "_c");
}

std::string SuggestCleanPath(const std::string& sourcePath) {
  auto last = sourcePath.find_last_of(kPathSeparators);
  if (last == std::string::npos) return SuggestCleanName(sourcePath);
  return sourcePath.substr(0, last + 1) + SuggestCleanName(sourcePath);
}

CleanResult WriteCleanCopy(const std::string& source, const std::string& target,
                           CleanMetadata metadata, const CleanProgress& progress,
                           AtomicFileWriter& out, const GuanoSettings& settings) {
  const std::string readMessage = "Unable to read file '" + source + "'!";
  const std::string createMessage = "Unable to create file '" + target + "'!";
  const std::string writeMessage = CleanWriteMessage(target);

  // Everything about the source is settled before the target is touched, so a refused
  // source leaves no target behind and an existing one unchanged.
  RegularFileReader in;
  if (in.Open(source) != 0) return Failed(readMessage);
  if (IsSameFile(in.Fd(), target)) return Failed(createMessage);

  std::string refusal;
  std::optional<CleanSource> read = ReadCleanSource(in, source, &refusal);
  if (!read) return Failed(refusal);
  WaveHeader& header = read->header;
  if (settings.timeExpansion < 1 || settings.timeExpansion > kMaxTimeExpansion)
    return Failed("Time expansion " + std::to_string(settings.timeExpansion) +
                  " is not possible (1 to " + std::to_string(kMaxTimeExpansion) + ")!");
  const uint32_t blockLength = read->blockLength;
  const uint64_t held =
      in.Size() - std::min<uint64_t>(in.Size(), uint64_t{kWaveHeaderSize} + blockLength);
  // The GUANO chunk follows the data chunk, after its pad byte when the data is odd; the
  // RIFF size counts both.
  std::string trailer;
  if (metadata == CleanMetadata::kGuano) {
    if (held % 2 != 0) trailer += '\0';
    trailer += GuanoChunk(GuanoOf(in.Fd(), *read, settings));
  }
  if (settings.timeExpansion > 1 && !ExpandTime(header, settings.timeExpansion))
    return Failed("File '" + source + "' has a sample rate too low for time expansion " +
                  std::to_string(settings.timeExpansion) + "!");
  const uint64_t riff = uint64_t{read->sizes.riffSize} + trailer.size();
  WriteLe32(&header[kRiffSizeOffset], static_cast<uint32_t>(std::min<uint64_t>(riff, UINT32_MAX)));
  WriteLe32(&header[kDataSizeOffset], read->sizes.dataSize);

  if (out.Open() != 0) return Failed(createMessage);
  if (!WriteAll(out.Fd(), header.data(), header.size()) ||
      !CopyFileTail(in.Fd(), kWaveHeaderSize + blockLength, out.Fd(), kWaveHeaderSize, progress) ||
      // The copy may end on a hole: the trailer goes at the end, wherever the offset is.
      ::lseek(out.Fd(), 0, SEEK_END) < 0 || !WriteAll(out.Fd(), trailer.data(), trailer.size()))
    return Failed(writeMessage);
  return {true, {}};
}

std::string CleanWriteMessage(const std::string& target) {
  return "Error while writing file '" + target + "' !";
}

CleanResult CleanDataFile(const std::string& source, const std::string& target,
                          bool replaceExisting, CleanMetadata metadata,
                          const CleanProgress& progress, const GuanoSettings& settings) {
  AtomicFileWriter out(target);
  CleanResult written = WriteCleanCopy(source, target, metadata, progress, out, settings);
  if (!written.ok) return written;
  const int committed = out.Commit(replaceExisting ? AtomicFileWriter::Existing::kReplace
                                                   : AtomicFileWriter::Existing::kKeep);
  if (committed == EEXIST) return Failed("Unable to create file '" + target + "'!");
  if (committed != 0) return Failed(CleanWriteMessage(target));
  return {true, {}};
}

std::optional<GuanoFields> GuanoOfCleanedCopy(const std::string& source, std::string* message,
                                              const GuanoSettings& settings) {
  RegularFileReader in;
  if (in.Open(source) != 0) {
    *message = "Unable to read file '" + source + "'!";
    return std::nullopt;
  }
  std::optional<CleanSource> read = ReadCleanSource(in, source, message);
  if (!read) return std::nullopt;
  return GuanoOf(in.Fd(), *read, settings);
}

}  // namespace tk6200
