#pragma once

#include "support/SparseDevice.h"

namespace tk6200::fuzz {

// Fails the run unless the volume's root directory holds what a successful clean stage
// leaves: the label (if any), then, where profileAllowed, at most one file whose name
// starts with PROFILE, and nothing else.
void CheckCleanedRoot(SparseDevice& volume, bool profileAllowed);

}  // namespace tk6200::fuzz
