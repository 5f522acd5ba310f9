// GetVersionExW and GetSystemWow64DirectoryW.
#include "platform/shell/os_version.h"


#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/shell/system_info.h"

namespace platform {
namespace {

// Windows 10 22H2, the last Windows 10 release.
constexpr DWORD kMajorVersion = 10;
constexpr DWORD kMinorVersion = 0;
constexpr DWORD kBuildNumber = 19045;

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" {

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The caller's record is only as long as its size says: the base part is
  // written through the base type, the extended part only when it is there.
  OSVERSIONINFOW base{};
  base.dwOSVersionInfoSize = size;
  base.dwMajorVersion = kMajorVersion;
  base.dwMinorVersion = kMinorVersion;
  base.dwBuildNumber = kBuildNumber;
  base.dwPlatformId = VER_PLATFORM_WIN32_NT;
  *lpVersionInformation = base;
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* extended = reinterpret_cast<LPOSVERSIONINFOEXW>(lpVersionInformation);
    extended->wServicePackMajor = 0;
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    extended->wProductType = VER_NT_WORKSTATION;
    extended->wReserved = 0;
  }
  return TRUE;
}

UINT WINAPI GetSystemWow64DirectoryW(LPWSTR lpBuffer, UINT uSize) {
  if (!lpBuffer && uSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return internal::GuardExport(UINT{0}, [&]() -> UINT {
    return CopyWideResult(FromPath(MachineRoot() / "SysWOW64"), lpBuffer, uSize);
  });
}

}  // extern "C"
