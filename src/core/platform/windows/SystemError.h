#pragma once

namespace tk6200 {

// The errno value that the platform interfaces return for a Win32 error code. The code
// is kept (per thread) so that SystemErrorCode can show it in the log afterwards.
int ErrnoFromSystemError(unsigned long error);

// ErrnoFromSystemError of GetLastError().
int LastSystemErrno();

}  // namespace tk6200
