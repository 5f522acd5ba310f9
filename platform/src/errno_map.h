// The one mapping from POSIX errno values to Win32 error codes.
#pragma once

#include "platform/types.h"

namespace platform::internal {

// The Win32 code a Windows call reports for the failure that `err` describes.
DWORD Win32ErrorFromErrno(int err);

// Sets the thread's last error from errno (or the given value) and returns FALSE,
// so a failing call can end with `return SetLastErrorFromErrno();`.
BOOL SetLastErrorFromErrno(int err);
BOOL SetLastErrorFromErrno();

}  // namespace platform::internal
