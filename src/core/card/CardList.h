#pragma once

#include <string>
#include <vector>

#include "platform/RemovableCardPaths.h"

namespace tk6200 {

// One candidate card: a removable block device (or one of its partitions) or a card
// image that the user named.
struct CardItem {
  std::string root;        // device or image path; what the card operations open
  std::string label;       // volume label, empty when none or unreadable
  std::string fileSystem;  // "FAT32", "FAT16", "vfat", "exfat", ...; empty when unreadable
  // root + " " + label + " " + file-system name.
  std::string Text() const { return root + " " + label + " " + fileSystem; }
};

// The removable cards of the machine (fixed disks never), then the named images, in the
// order of their texts.
std::vector<CardItem> ListCards(const std::vector<std::string>& images);
// The same over the given views of the machine.
std::vector<CardItem> ListCards(const std::vector<std::string>& images, const SystemRoots& roots);

// Label and file-system name of the volume at root joined by one blank; two empty parts
// when the volume cannot be read.
std::string GetVolumeDescription(const std::string& root);

// The file-system name of the volume at root ("FAT32" for a FAT32 volume); empty when
// the volume cannot be read.
std::string GetCardFileSystem(const std::string& root);

}  // namespace tk6200
