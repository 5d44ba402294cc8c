#pragma once

#include <string>

namespace tk6200 {

// A digest of the card at root as it is now: its size, its first 64 KiB (boot sectors
// with the volume serial, FSInfo with the free count every writer keeps, the start of the
// FAT) and the first cluster of its root folder. A job compares it between its question
// and its work, so that a card swapped or written to in between is not erased unasked.
// Read through the system's own opener, read only; empty when the card cannot be read.
std::string TakeCardFingerprint(const std::string& root);

}  // namespace tk6200
