#pragma once

#include <string>

namespace tk6200 {

// Writes the host file at hostPath into the root directory of the FAT32 card at root (a
// block device or card image) under cardName, replacing a file of that name (letter case
// ignored, long or 8.3 name). Clusters are taken lowest first; both FATs and FSInfo are
// kept right; time stamps come from the host file's modification time. Returns 0 or an
// errno value: ENOENT (no host file), EINVAL (not a FAT32 card, or a name FAT cannot
// hold), EISDIR (a folder has the name), EACCES (the file on the card is read-only),
// ENOSPC (card or root directory full; nothing is changed), EBUSY (in use), EIO.
int CopyFileToCardRoot(const std::string& root, const std::string& hostPath,
                       const std::string& cardName);

// Whether the card's root directory holds a file or folder of that name (letter case
// ignored). False also when the card cannot be read.
bool CardRootHasFile(const std::string& root, const std::string& cardName);

}  // namespace tk6200
