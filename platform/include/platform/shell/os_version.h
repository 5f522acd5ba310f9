// The Windows version this machine answers as, and its 32-bit system folder.
//
// The driver runs as on 64-bit Windows 10 (NT 10.0, build 19045), a
// workstation without a service pack. Being 64-bit, the machine has a
// SysWOW64 folder: <root>/SysWOW64 under the machine root, named but not made
// (no 32-bit program runs here).
#pragma once

#include <cstddef>

#include "platform/base/types.h"

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(offsetof(OSVERSIONINFOW, dwMajorVersion) == 4 && offsetof(OSVERSIONINFOW, dwBuildNumber) == 12 &&
              offsetof(OSVERSIONINFOW, dwPlatformId) == 16 && offsetof(OSVERSIONINFOW, szCSDVersion) == 20);
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, szCSDVersion) == 20 && offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276 &&
              offsetof(OSVERSIONINFOEXW, wServicePackMinor) == 278 && offsetof(OSVERSIONINFOEXW, wSuiteMask) == 280 &&
              offsetof(OSVERSIONINFOEXW, wProductType) == 282 && offsetof(OSVERSIONINFOEXW, wReserved) == 283);
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
// One interactive session at a time: what a Windows 10 workstation reports.
inline constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;

extern "C" {

// Fills the version record whose size dwOSVersionInfoSize names: that of
// OSVERSIONINFOW, or of OSVERSIONINFOEXW, which also gets the service pack
// (none), suite and product type. Any other size: FALSE with
// ERROR_INSUFFICIENT_BUFFER and nothing written; a null record: FALSE with
// ERROR_INVALID_PARAMETER.
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);

// The path of <root>/SysWOW64, without a trailing separator: its length, or
// when uSize is too short the size needed including the terminator, with
// nothing written. 0 with ERROR_INVALID_PARAMETER for a null buffer with a size.
UINT WINAPI GetSystemWow64DirectoryW(LPWSTR lpBuffer, UINT uSize);

}  // extern "C"
