// The end of every exported call: the error, if any, into the thread's last
// error and the BOOL the caller gets. Success leaves the last error alone.
#pragma once

#include "platform/base/last_error.h"

namespace platform::inet {

inline BOOL CallResult(DWORD error) {
  if (error == 0) return TRUE;
  SetLastError(error);
  return FALSE;
}

}  // namespace platform::inet
