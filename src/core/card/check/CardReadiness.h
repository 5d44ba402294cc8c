#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "card/fat/VolumeCheck.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

struct ProfileOnCard {
  bool present = false;
  bool firstAfterLabel = false;
  uint32_t firstCluster = 0;
  uint32_t lowestDataCluster = 0;  // the lowest cluster the root folder does not hold
  uint32_t sizeBytes = 0;
  bool wellFormed = false;         // whole 32-byte records, at most ten
  std::vector<std::string> names;  // UTF-8, in file order
};

struct PlayListOnCard {
  std::string name;
  uint32_t sizeBytes = 0;
  bool wellFormed = false;
  std::vector<std::string> entries;  // UTF-8, in file order
};

// What a card holds and whether the recorder can take it as it is: read only.
struct CardReadiness {
  bool readable = false;
  std::string unreadable;  // why not, and what to do
  bool fat32 = false;
  std::string fat32Fault;  // why the card holds no FAT32 file system this program uses
  std::string label;       // UTF-8, blanks at the end removed
  uint64_t sizeBytes = 0;
  uint32_t clusterBytes = 0;
  uint32_t freeClusters = 0;
  ProfileOnCard profile;
  std::vector<PlayListOnCard> playLists;
  std::vector<std::string> otherEntries;  // root entries that are neither
  std::vector<fat::Finding> findings;
  bool firmwareFound = false;
  // Whether the data area holds nothing but PROFILE.INI and play lists (and nothing is
  // lost): the capacity test may then use every free cluster.
  bool onlyOurFiles = false;
  bool ready = false;
  std::string reason;  // why not, when not ready

  uint64_t FreeBytes() const { return uint64_t{freeClusters} * clusterBytes; }
};

// Reads the card's file system, PROFILE.INI, play lists and card sector 4096 through the
// device, and judges them.
CardReadiness CheckCardReadiness(BlockDevice& device);
// The same on the card at path, opened read only; an open failure is a card not ready.
CardReadiness CheckCardReadiness(const std::string& path,
                                 const DeviceOpener& opener = OpenCardDevice);

// The report as lines for a terminal; the last says "Ready for the recorder" or
// "Not ready: <reason>".
std::string ReadinessReport(const CardReadiness& card);
// The same facts as one JSON object.
std::string ReadinessJson(const CardReadiness& card, const std::string& cardPath);
// A few lines for the desktop program's status pane.
std::string ReadinessSummary(const CardReadiness& card);

}  // namespace tk6200
