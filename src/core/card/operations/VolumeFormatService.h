#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "card/fat/VolumeLayout.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// Return values of the quick format, logged by the format step.
inline constexpr int kFormatSuccess = 0;
inline constexpr int kFormatTooSmall = 1;       // too few clusters for FAT32
inline constexpr int kFormatIoError = 2;        // a write or the flush failed
inline constexpr int kFormatCannotUnmount = 3;  // mounted and cannot be unmounted, or in use
inline constexpr int kFormatTooLarge = 4;       // more sectors than FAT32 can count
inline constexpr int kFormatNotFound = 5;       // the volume cannot be opened for writing
inline constexpr int kFormatBadLabel = 6;       // longer than 11 bytes or a forbidden character

// A readable text for each return value.
std::string FormatReturnText(int returnValue);

// What the service knows of a volume before it formats it.
struct FormatTarget {
  bool found = false;
  int error = 0;  // errno when not found
  uint64_t sizeBytes = 0;
  bool hasFat = false;         // sector 0 holds a FAT parameter block
  std::string label;           // without trailing blanks; empty when none
  uint32_t hiddenSectors = 0;  // sectors before the volume on its disk
};

// Finds the volume at path: a block device or a card image file. Its label is taken
// from the root directory's label entry, else from the boot sector; only a FAT volume has
// one.
FormatTarget QueryVolume(const std::string& path, const DeviceOpener& opener = OpenCardDevice);

// How far a format is: bytes of the reserved area, FATs and root directory done, of all
// it goes through. The last call has done == total.
using FormatProgress = std::function<void(uint64_t done, uint64_t total)>;

struct FormatRequest {
  std::string label;                      // empty: "KORVANEL"
  std::optional<uint32_t> hiddenSectors;  // empty: kept from the volume
  // The caller knows every byte of the volume is zero (a new sparse image): chunks that
  // would write only zeros are skipped, so the image stays sparse.
  bool volumeIsZeroed = false;
  // Told after every chunk; may be empty.
  FormatProgress progress;
};

struct FormatReport {
  int returnValue = kFormatSuccess;
  fat::VolumeLayout layout;  // valid on success
  std::string label;         // the 11-byte label field, blanks removed at the end
};

// Quick-formats the volume at path as FAT32 in place, keeping its size: reserved area,
// both FATs and the root directory cluster are written, the data area is not touched.
FormatReport QuickFormatFat32(const std::string& path, const FormatRequest& request,
                              const DeviceOpener& opener = OpenCardDevice);

// The 11-byte label field for a label text: upper case, blank padded. Empty when the
// text is too long, starts with a blank or holds anything but printable ASCII without
// the characters FAT forbids in labels.
std::optional<std::string> LabelField(const std::string& label);

// A label read from a volume made fit for LabelField: leading blanks dropped, cut to 11
// bytes, forbidden characters replaced by '_'. Empty for a blank label.
std::string UsableLabel(const std::string& label);

inline constexpr const char* kDefaultVolumeLabel = "KORVANEL";

}  // namespace tk6200
