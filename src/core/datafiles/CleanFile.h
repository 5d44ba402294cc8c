#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "datafiles/Guano.h"
#include "platform/AtomicFileWriter.h"

namespace tk6200 {

inline constexpr const char* kCleanSaveDefaultExtension = "WAVE";
// Time expansion factors a copy may get (1: none).
inline constexpr unsigned kMaxTimeExpansion = 100;
// Sources of this size or more are refused.
inline constexpr uint64_t kCleanSizeLimit = 4294967295ull;

// Outcome of cleaning: ok, or the message to show.
struct CleanResult {
  bool ok = false;
  std::string message;
};

// The new RIFF and data sizes of a cleaned copy.
struct CleanSizes {
  uint32_t riffSize = 0;
  uint32_t dataSize = 0;
};

// New sizes from the format chunk size F, data size D, block length L and source size S;
// never more than the copy holds after its header, also for a cut-off or unfinished
// recording.
CleanSizes ComputeCleanSizes(uint32_t formatSize, uint32_t dataSize, uint32_t blockLength,
                             uint64_t sourceSize);

// Suggested output name: "_c" before the last full stop of the file's name
// (REC001.WAV -> REC001_c.WAV; REC001 -> REC001_c.).
std::string SuggestCleanName(const std::string& sourcePath);

// The suggested output path beside the source.
std::string SuggestCleanPath(const std::string& sourcePath);

// What a cleaned copy carries besides the samples: nothing (the plain WAV file), or the
// recorder block's metadata as a GUANO chunk after the data chunk (with the user's
// GuanoSettings: time zone and survey fields).
enum class CleanMetadata { kNone, kGuano };

// How far a clean is: bytes of the samples copied of all there are. Called from the copy
// as it goes, rising; a clean that succeeds has told done == total last.
using CleanProgress = std::function<void(uint64_t done, uint64_t total)>;

// Writes a copy of a recording without its recorder block and with corrected sizes, as a
// new file renamed over the target when complete (an existing target is refused unless
// replaceExisting). Refuses a target that is the source itself or not a regular file;
// never changes the source; a refusal or failure leaves the target as it was.
// A settings.timeExpansion N above 1 makes a time-expanded copy: the same samples under a sample
// rate N times lower (played N times slower, ultrasound becomes audible), with "TE: N" in
// its GUANO.
CleanResult CleanDataFile(const std::string& source, const std::string& target,
                          bool replaceExisting = true,
                          CleanMetadata metadata = CleanMetadata::kNone,
                          const CleanProgress& progress = {}, const GuanoSettings& settings = {});

// The first half of CleanDataFile, for batches that commit many copies together: opens
// `out` (a writer for target) and writes the cleaned copy of source into its temporary
// file; the caller then commits it (or drops it, which removes the temporary file).
CleanResult WriteCleanCopy(const std::string& source, const std::string& target,
                           CleanMetadata metadata, const CleanProgress& progress,
                           AtomicFileWriter& out, const GuanoSettings& settings = {});
// What a failed write or commit of a cleaned copy to target says.
std::string CleanWriteMessage(const std::string& target);

// The GUANO fields that a cleaned copy of the recording would carry; nothing when the
// file would be refused, with the message in *message.
std::optional<GuanoFields> GuanoOfCleanedCopy(const std::string& source, std::string* message,
                                              const GuanoSettings& settings = {});

}  // namespace tk6200
