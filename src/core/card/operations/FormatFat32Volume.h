#pragma once

#include <string>

#include "app/OperationLog.h"
#include "card/operations/VolumeFormatService.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// The format step of card preparation: quick-formats the card at root (a block device or
// card image) as FAT32, keeping its label or giving it "KORVANEL", then, when profilePath
// is not empty, copies that file onto the card as PROFILE.INI. Every step is logged.
// False when the card cannot be found or opened (logged as a failed volume query with the
// errno), when the format reports a non-zero return value (logged as the format result
// code; the profile is then not copied), or when the copy fails. progress, when given,
// follows the format's writes.
bool FormatFat32Volume(OperationLog& log, const std::string& root, std::string profilePath,
                       const DeviceOpener& opener = OpenCardDevice,
                       const FormatProgress& progress = {});

}  // namespace tk6200
