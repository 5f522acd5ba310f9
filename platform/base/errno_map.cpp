#include "errno_map.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/base/last_error.h"

namespace platform::internal {

DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EWOULDBLOCK:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EPIPE: return ERROR_NO_DATA;
    case ECONNRESET: return ERROR_BROKEN_PIPE;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case EHOSTUNREACH: return ERROR_HOST_UNREACHABLE;
    case ENETUNREACH: return ERROR_NETWORK_UNREACHABLE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EBUSY: return ERROR_BUSY;
    case EIO: return ERROR_WRITE_FAULT;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_INVALID_FUNCTION;
  }
}

BOOL SetLastErrorFromErrno(int err) {
  SetLastError(Win32ErrorFromErrno(err));
  return FALSE;
}

BOOL SetLastErrorFromErrno() { return SetLastErrorFromErrno(errno); }

DWORD Win32ErrorFromPathErrno(int err, const std::filesystem::path& path) {
  if (err != ENOENT) return Win32ErrorFromErrno(err);
  // POSIX says ENOENT for a missing file and for a missing folder on the way
  // to it; Windows tells them apart, and callers act on the difference.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) return ERROR_FILE_NOT_FOUND;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

BOOL SetLastErrorFromPathErrno(int err, const std::filesystem::path& path) {
  SetLastError(Win32ErrorFromPathErrno(err, path));
  return FALSE;
}

}  // namespace platform::internal
