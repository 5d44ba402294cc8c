#pragma once

#include <sys/types.h>

#include "platform/SystemRoots.h"

namespace tk6200 {

// Ejects the medium of the disk that the block device belongs to: the CD eject request,
// else the SCSI START STOP UNIT eject (card readers are SCSI devices over USB). A loop
// device has no medium to eject: success without effect. 0 or an errno value.
int EjectWholeDisk(dev_t device, const SystemRoots& roots = {});

}  // namespace tk6200
