#pragma once

#include <string>

namespace tk6200 {

// Opens the card at path as raw card work opens it (read-write, or read only) and closes
// it again: 0 when that works, else the errno value. Never blocks on a named pipe.
int CheckCardAccess(const std::string& path, bool readWrite);

// What the user reads when a card cannot be opened: the path, the system's text for the
// error, and what to do about it (root or the `disk` group, write protection, ...).
std::string DescribeCardAccessFailure(const std::string& path, int error);

}  // namespace tk6200
