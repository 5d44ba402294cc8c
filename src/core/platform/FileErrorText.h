#pragma once

#include <string>

namespace tk6200 {

// Why a file operation failed and what the user can do about it, for messages about files
// and folders the user named: the system's text for the errno value, then advice
// ("No space left on device; free space on that disk and try again").
std::string FileErrorText(int error);

}  // namespace tk6200
