// The one place where an internal result becomes an export's BOOL and last error.
//
// Inside, every step returns a Status: ERROR_SUCCESS, or the Win32 code the
// export reports. RunExport runs an export's body, turns a failed Status into
// FALSE with SetLastError, and keeps every exception inside the library (the
// callers are C-shaped and cannot unwind).
#pragma once

#include <new>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace jaskel {

using Status = DWORD;

template <typename Body>
BOOL RunExport(Body&& body) noexcept {
  Status status = ERROR_INTERNAL_ERROR;
  try {
    status = body();
  } catch (const std::bad_alloc&) {
    status = ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    status = ERROR_INTERNAL_ERROR;
  }
  if (status == ERROR_SUCCESS) return TRUE;
  SetLastError(status);
  return FALSE;
}

}  // namespace jaskel

// Marks the library's own exports; everything else stays hidden (the build
// also hides by default and lists the exports in jaskel.map).
#define JASKEL_EXPORT __attribute__((visibility("default")))
