// The computer's and the user's names, and environment variables.
//
// Environment variables are the process's POSIX environment, in UTF-8, with
// Windows' rules on top: names compare without regard to the case of A-Z, and
// the variables that every Windows session has answer from the machine root's
// layout (shell_folders.h) when the process environment does not set them:
//
//   LOCALAPPDATA  APPDATA  USERPROFILE   the account's folders (made when named)
//   TEMP  TMP                            the account's temp/ folder, no trailing '/'
//   USERNAME                             platform::CurrentAccountName()
//   COMPUTERNAME                         machine.ini's computer name
//
// A variable set in the process environment wins, so a test (or a user) can
// point any of them elsewhere. GetTempPathW does not follow TEMP or TMP: its
// folder is always the account's private one (temp_files.h).
//
// The environment is the process's, shared with every getenv in it; calls here
// serialise among themselves, not with other code that changes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform {

// The value of an environment variable as GetEnvironmentVariableW sees it,
// defaults included; nullopt when it has none.
std::optional<std::u16string> GetEnvironmentValue(std::u16string_view name);

// Copies `text` and its terminator into `buffer` of `size` characters, as
// GetEnvironmentVariableW, GetTempPathW and GetSystemDirectoryW answer: the
// length copied without the terminator, or, when the buffer is too short, the
// size needed including the terminator and nothing written.
DWORD CopyWideResult(std::u16string_view text, LPWSTR buffer, DWORD size);

}  // namespace platform

// The longest computer name, without its terminator.
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

extern "C" {

// machine.ini's computer name. *nSize is the buffer's size in characters; on
// success it becomes the length without the terminator. A short buffer gives
// FALSE, ERROR_BUFFER_OVERFLOW and the size needed including the terminator.
BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);

// The account's user name. On success *pcbBuffer becomes the length including
// the terminator; a short buffer gives FALSE, ERROR_INSUFFICIENT_BUFFER and that
// size.
BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);

// A variable's value: its length, or the size needed including the terminator
// when nSize is too short; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set (0
// with ERROR_SUCCESS for a value that is set and empty).
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// Sets a variable; a null value removes it. A name that is empty or holds '='
// fails with ERROR_INVALID_PARAMETER.
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
// Replaces each %NAME% of a known variable by its value; an unknown one stays as
// it is written. The result is the size of the expansion including the
// terminator, written only when nSize holds it; 0 on failure.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);

}  // extern "C"
