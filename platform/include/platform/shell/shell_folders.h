// Special folders of the machine root's layout, SHGetFolderPathW, and the
// system and Windows folders.
//
//   <root>/                          the Windows folder (CSIDL_WINDOWS)
//   <root>/drivers/                  the system folder (CSIDL_SYSTEM): the driver
//                                    folder, where the system's outside helper
//                                    program and libraries live
//   <root>/ProgramData/              common application data (CSIDL_COMMON_APPDATA)
//   <root>/users/<account>/          the account's profile (CSIDL_PROFILE), 0700
//       AppData/Local/               local application data (CSIDL_LOCAL_APPDATA)
//       AppData/Roaming/             application data (CSIDL_APPDATA)
//       Documents/                   documents (CSIDL_PERSONAL)
//       temp/                        temporary files (GetTempPathW), 0700
//
// A profile folder, when the layer makes it, is also entered in the profile
// list as Windows keeps it, under HKEY_LOCAL_MACHINE:
//   SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\<hive name>
//     ProfileImagePath = the folder's native path
// <hive name> is platform::CurrentUserHiveName() ("S-1-5-18" for the system
// account, else the POSIX user); the value is REG_EXPAND_SZ, or REG_SZ when
// the path holds a '%', which an expansion would change.
//
// <account> is platform::CurrentAccountName(): "SYSTEM" for the system
// account, else the POSIX user. Folders under the profile are made 0700; the
// profile and temp/ are kept exactly 0700. A profile folder that is a link or
// belongs to another user is refused (ERROR_ACCESS_DENIED) rather than used:
// files written there would land wherever the link points.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/base/types.h"

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROFILE = 0x0028;
inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr int CSIDL_FLAG_MASK = 0xFF00;

inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

namespace platform {

enum class SpecialFolder {
  kWindows,
  kSystem,
  kCommonAppData,
  kProfile,
  kLocalAppData,
  kRoamingAppData,
  kDocuments,
  kTemp,
};

// Where the folder is in the layout; nothing but the root itself is made, and
// nothing is checked. nullopt with ERROR_INVALID_NAME when the account name
// cannot name a folder.
std::optional<std::filesystem::path> SpecialFolderPath(SpecialFolder folder);

// The folder, made with the layout's modes where it is missing (and its
// parents), and checked as the layout says. nullopt with the last error set.
std::optional<std::filesystem::path> EnsureSpecialFolder(SpecialFolder folder);

// EnsureAccountProfile makes the current account's profile folder where it is
// missing and its profile-list entry where that is missing or names another
// folder, and returns the folder. For tools and services to call at start-up:
// unlike the folder calls, which enter a new profile only as they make it and
// go on without it when the registry cannot be written, this fails (nullopt,
// the last error set) unless both are in place.
std::optional<std::filesystem::path> EnsureAccountProfile();

}  // namespace platform

extern "C" {

// The path of a special folder, without a trailing separator, into pszPath
// (MAX_PATH characters). CSIDL_FLAG_CREATE makes a missing folder; without it a
// missing folder gives E_FAIL, and CSIDL_FLAG_DONT_VERIFY gives the path even
// so. An unknown folder, a token or a null buffer gives E_INVALIDARG; a path
// longer than the buffer, or a folder that cannot be made, E_FAIL (pszPath is
// then empty).
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// The system folder (the driver folder) and the Windows folder (the machine
// root), without a trailing separator. The result is the length written; on a
// short buffer it is the size needed including the terminator, and nothing is
// written; 0 on failure.
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);

}  // extern "C"
