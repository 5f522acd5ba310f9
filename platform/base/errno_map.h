// The one mapping from POSIX errno values to Win32 error codes.
#pragma once

#include <filesystem>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace platform::internal {

// The Win32 code a Windows call reports for the failure that `err` describes.
DWORD Win32ErrorFromErrno(int err);

// Sets the thread's last error from errno (or the given value) and returns FALSE,
// so a failing call can end with `return SetLastErrorFromErrno();`.
BOOL SetLastErrorFromErrno(int err);
BOOL SetLastErrorFromErrno();

// The same for a failure on `path`: ENOENT becomes ERROR_PATH_NOT_FOUND when the
// folder that should hold `path` is missing, else ERROR_FILE_NOT_FOUND.
DWORD Win32ErrorFromPathErrno(int err, const std::filesystem::path& path);
BOOL SetLastErrorFromPathErrno(int err, const std::filesystem::path& path);

// Runs the body of an exported call and returns its result. An exception that
// escapes it (only an allocation can fail that way) becomes `failure` with
// ERROR_NOT_ENOUGH_MEMORY, so no exception crosses the export.
template <typename Result, typename Body>
Result GuardExport(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

}  // namespace platform::internal
