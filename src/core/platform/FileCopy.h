#pragma once

#include <string>

namespace tk6200 {

// Copies a host file byte for byte; returns 0 or an errno value.
// overwrite false: the target is created exclusively, and an existing target fails with
// EEXIST. overwrite true: an existing target is truncated and rewritten in place.
// A target that the call created is removed again when the copy fails. The target gets
// the source's modification time, as a copy on the desktop keeps it. Copying a file
// onto itself is refused with EINVAL before anything is touched.
int CopyHostFile(const std::string& source, const std::string& target, bool overwrite);

}  // namespace tk6200
