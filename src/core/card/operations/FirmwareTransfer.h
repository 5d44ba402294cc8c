#pragma once

#include <string>

#include "card/session/CardSession.h"

namespace tk6200 {

// Writes a firmware image raw at card sector 4096 (past the file system on small cards,
// over it on cards of about 1 GB and more; the card must be formatted after), at most
// 256 KiB in 1024-byte chunks. Logs where the written range overlaps the FAT, the root
// directory or clusters in use. 0 success, 1 failure.
int TransferFirmware(CardSession& session, const std::string& drive, const std::string& path);

}  // namespace tk6200
