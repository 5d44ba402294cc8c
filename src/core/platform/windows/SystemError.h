#pragma once

namespace tk6200 {

// The errno value that the platform interfaces return for a Win32 error code. The code
// is kept (per thread) so that SystemErrorCode can show it in the log afterwards.
int ErrnoFromSystemError(unsigned long error);

// Returns `error` for the Win32 code, kept for SystemErrorCode as ErrnoFromSystemError
// keeps it: for a code whose meaning depends on the call (a lock held elsewhere).
int KeepSystemError(unsigned long code, int error);

// ErrnoFromSystemError of GetLastError().
int LastSystemErrno();

}  // namespace tk6200
