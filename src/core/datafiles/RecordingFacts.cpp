/*
 * Opens a recording once and takes its header, sample format and block length from one buffer of
 * leading bytes, and the file size from fstat. The number of sample bytes follows from these
 * sizes, and the duration is worked out from it on request. A file without a readable recorder
 * block gives no facts at all.
 */
#include "datafiles/RecordingFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "datafiles/CleanFile.h"
#include "platform/FileSystemCalls.h"

namespace tk6200 {

double RecordingFacts::DurationSeconds() const {
  if (format.sampleRate == 0 || format.blockAlign == 0) return 0;
  // The integer division drops an incomplete last frame: 1001 bytes at 2 bytes per frame count as
  // 500 frames.
  return static_cast<double>(sampleBytes / format.blockAlign) / format.sampleRate;
}

std::optional<RecordingFacts> ReadRecordingFacts(const std::string& path) {
  int fd = OpenPath(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::array<uint8_t, kLeadingBytes> leading{};
  ssize_t got = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    got = ::pread(fd, leading.data(), leading.size(), 0);
  ::close(fd);
  // A file that is not regular ends here too, as got is still 0; past this check the buffer holds
  // the complete WAV header.
  if (got < static_cast<ssize_t>(kWaveHeaderSize)) return std::nullopt;
  RecorderBlock block = LenientRecorderBlock(leading.data(), static_cast<size_t>(got));
  RecordingFacts facts;
  facts.header = ParseRecorderBlock(path, block);
  if (!facts.header.present) return std::nullopt;
  WaveHeader header{};
  std::copy_n(leading.begin(), kWaveHeaderSize, header.begin());
  facts.format = ReadWaveFormat(header);
  facts.fileSize = static_cast<uint64_t>(st.st_size);
  // The block's own length as stored: the lenient reader reports some short blocks as
  // 244 bytes long, but the samples start where the stored length says.
  facts.blockLength = ReadLe32(leading.data() + kWaveHeaderSize);
  facts.sampleBytes = ComputeCleanSizes(ReadLe32(&header[16]), ReadLe32(&header[40]),
                                        facts.blockLength, facts.fileSize)
                          .dataSize;
  return facts;
}

}  // namespace tk6200
