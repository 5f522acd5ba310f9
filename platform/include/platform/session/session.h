// The console session and a user's environment.
//
// The machine has one interactive session, the console, whose user is
// machine.ini's ConsoleUser (machine_root.h; by default the POSIX user this
// process runs as). A service (the local system account, account.h) starts
// programs "in the console user's session" with the console user's token:
//
//   WTSGetActiveConsoleSessionId()  ->  1
//   WTSQueryUserToken(1, &token)    ->  a primary token of the console user
//   CreateEnvironmentBlock(&env, token, FALSE)
//   CreateProcessAsUserW(token, ..., CREATE_UNICODE_ENVIRONMENT, env, ...)
//
// The console user is a user of the passwd database; a program started with
// its token runs with that user's uid and groups, which takes root
// (process.h). A process that cannot do that gets no token for another user,
// so a service that is not root falls back to starting programs as itself.
#pragma once

#include "platform/base/types.h"

// The session id for "no session attached to the console".
inline constexpr DWORD WTS_NO_CONSOLE_SESSION = 0xFFFFFFFFu;
// The id of the console session here.
inline constexpr DWORD WTS_CONSOLE_SESSION_ID = 1;

extern "C" {

// 1 when machine.ini names a console user (which it always does unless the
// user name cannot be had at all), else 0xFFFFFFFF.
DWORD WINAPI WTSGetActiveConsoleSessionId();

// The primary token of the user logged on in session SessionId, with every
// token right; the caller closes it with CloseHandle. Failures:
//   ERROR_INVALID_PARAMETER   null phToken
//   ERROR_PRIVILEGE_NOT_HELD  the caller is not the local system account, or
//                             it may not act as that user (it is not root and
//                             the console user is another POSIX user)
//   ERROR_NO_TOKEN            nobody is logged on there: a session other than
//                             the console's (the services' session 0
//                             included), or a console user that is no user of
//                             the passwd database
BOOL WINAPI WTSQueryUserToken(ULONG SessionId, PHANDLE phToken);

// The environment a program of the token's account starts with, as a block
// of UTF-16 "NAME=value" strings ending in an empty one, for
// CreateProcessAsUserW with CREATE_UNICODE_ENVIRONMENT; freed with
// DestroyEnvironmentBlock.
//
//   * the console user's token (WTSQueryUserToken): that user's own
//     variables: HOME, USER, LOGNAME and SHELL from passwd, PATH a default,
//     XDG_RUNTIME_DIR=/run/user/<uid> when that folder exists, DISPLAY,
//     WAYLAND_DISPLAY and NORVANE_USER_SCRIPT (a test's headless user) as
//     this process has them, and NORVANE_ROOT naming this
//     machine root, so the program works on the same machine. Nothing else
//     of this process's environment is passed (NORVANE_ACCOUNT in
//     particular: the program is the user's, not the system account's), and
//     bInherit changes nothing.
//   * a token of this process's own account: this process's environment.
//   * no token (null): the machine's variables only, PATH and NORVANE_ROOT.
//
// FALSE with ERROR_INVALID_PARAMETER for a null lpEnvironment, and the
// token's errors (ERROR_INVALID_HANDLE; ERROR_ACCESS_DENIED without
// TOKEN_QUERY, TOKEN_IMPERSONATE and TOKEN_DUPLICATE).
BOOL WINAPI CreateEnvironmentBlock(LPVOID* lpEnvironment, HANDLE hToken, BOOL bInherit);

// Frees a block of CreateEnvironmentBlock; FALSE with ERROR_INVALID_PARAMETER
// for null.
BOOL WINAPI DestroyEnvironmentBlock(LPVOID lpEnvironment);

}  // extern "C"
