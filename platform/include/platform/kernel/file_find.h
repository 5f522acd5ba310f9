// FindFirstFileW, FindNextFileW and FindClose.
//
// A search names a folder and a pattern for the file names in it:
// "<folder>/<pattern>", '/' separated; only the last component may hold
// wildcards. Patterns match as on Windows, without regard to case (A-Z):
//   *      any run of characters, dots included
//   ?      any one character; at the end of the name or before a '.' also none
//   *.*    every name, with a dot or without
//   x.*    also "x" itself;  *.  names without a dot
// A pattern that matches the folder's own entries lists "." and ".." first, as
// Windows does for a folder other than the root; the other names follow in
// case-insensitive order. The search takes the folder's names when it starts.
// There are no 8.3 names: cAlternateFileName is always empty.
//
// Find handles live in the kernel handle table; FindClose closes them.
#pragma once

#include <string_view>

#include "platform/base/record.h"
#include "platform/base/types.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
NORVANE_RECORD_SIZE(WIN32_FIND_DATAW, 592);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, dwFileAttributes, 0);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, ftCreationTime, 4);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, ftLastAccessTime, 12);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, ftLastWriteTime, 20);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, nFileSizeHigh, 28);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, nFileSizeLow, 32);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, dwReserved0, 36);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, dwReserved1, 40);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, cFileName, 44);
NORVANE_RECORD_OFFSET(WIN32_FIND_DATAW, cAlternateFileName, 564);
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using PWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

namespace platform {

// True when `name` matches the search pattern `pattern` by the rules above.
bool MatchesFindPattern(std::u16string_view pattern, std::u16string_view name);

}  // namespace platform

extern "C" {

// Starts a search and fills the first match. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the
// folder is missing, ERROR_INVALID_NAME for wildcards before the last component.
HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

}  // extern "C"
