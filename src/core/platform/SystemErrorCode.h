#pragma once

namespace tk6200 {

// The number that a log line shows for an error of the platform layer (an errno value):
// on Linux the errno value itself; on Windows the Win32 error code behind it (5 for a
// volume that another program holds), as the system's own tools print it.
unsigned SystemErrorCode(int error);

}  // namespace tk6200
