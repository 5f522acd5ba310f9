// Access tokens: who a process or a thread acts as.
//
// A token is a kernel object (handle.h): CloseHandle closes it. It stands for
// one account of this machine:
//
//   * the caller's own account: the local system account when this process
//     says it is one (account.h), else its POSIX user. OpenProcessToken gives
//     it, and so does OpenThreadToken while the thread impersonates itself.
//   * the console user (session.h, WTSQueryUserToken): a POSIX user of the
//     passwd database, whose programs start with that user's uid, groups and
//     environment.
//
// A thread impersonates only itself here (ImpersonateSelf ... RevertToSelf);
// nothing but OpenThreadToken's answer changes with it. A token remembers the access
// it was opened with, and a call that needs more fails with
// ERROR_ACCESS_DENIED, as on Windows.
//
// The token information classes, privileges and groups are not kept: nothing
// of the system reads them.
#pragma once

#include <cstddef>

#include "platform/base/types.h"
#include "platform/kernel/handle.h"
#include "platform/security/security.h"

// Access rights of a token handle.
inline constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
inline constexpr DWORD TOKEN_DUPLICATE = 0x0002;
inline constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_ADJUST_GROUPS = 0x0040;
inline constexpr DWORD TOKEN_ADJUST_DEFAULT = 0x0080;
inline constexpr DWORD TOKEN_ADJUST_SESSIONID = 0x0100;
inline constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;  // the standard rights and all of the above
inline constexpr DWORD TOKEN_READ = 0x00020008;        // READ_CONTROL | TOKEN_QUERY
inline constexpr DWORD TOKEN_WRITE = 0x000200E0;       // READ_CONTROL | the TOKEN_ADJUST_* rights but sessions
inline constexpr DWORD TOKEN_EXECUTE = 0x00020000;     // READ_CONTROL
// MAXIMUM_ALLOWED (security.h) asks for every right; for a token that is all of them.

enum SECURITY_IMPERSONATION_LEVEL : int {
  SecurityAnonymous = 0,
  SecurityIdentification = 1,
  SecurityImpersonation = 2,
  SecurityDelegation = 3,
};

enum TOKEN_TYPE : int {
  TokenPrimary = 1,
  TokenImpersonation = 2,
};

extern "C" {

// ---- Tokens of the process and the thread ----

// The token of this process. Only GetCurrentProcess() can be asked: the tokens
// of other processes are not this layer's to hand out (ERROR_ACCESS_DENIED).
// ERROR_INVALID_PARAMETER for a null TokenHandle.
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);

// The token the thread impersonates with; ERROR_NO_TOKEN when it does not
// impersonate. Only the calling thread (GetCurrentThread()) can be asked,
// other threads give ERROR_ACCESS_DENIED. OpenAsSelf changes nothing here.
BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, PHANDLE TokenHandle);

// Makes the calling thread impersonate this process's own token at the level
// given (ERROR_INVALID_PARAMETER for a level that does not exist). Impersonating
// again replaces the earlier impersonation.
BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel);

// Ends the calling thread's impersonation; TRUE also when there was none.
BOOL WINAPI RevertToSelf();

// A new token for the same account: a primary token (for CreateProcessAsUserW)
// or an impersonation token at the level given. DesiredAccess 0 copies the
// source handle's access; MAXIMUM_ALLOWED and the generic rights give what
// they mean for tokens. The source handle needs TOKEN_DUPLICATE
// (ERROR_ACCESS_DENIED). lpTokenAttributes is accepted and its security
// descriptor ignored. ERROR_INVALID_PARAMETER for a level or type that does
// not exist or a null phNewToken.
BOOL WINAPI DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES lpTokenAttributes,
                             SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType,
                             PHANDLE phNewToken);


}  // extern "C"
