// Processes: starting programs from an argument list (never through a shell)
// and the process handles that wait for them.
//
// A process handle is a kernel object (see handle.h): WaitForSingleObject
// waits for the process to end, GetExitCodeProcess reads its exit code,
// CloseHandle closes it. Every child is reaped: when a wait or an exit-code
// query sees it end, or, if it still runs when its last handle closes, as
// soon as it ends after. A detached start leaves nothing to reap.
//
// A child starts with this process's environment (or the one given), file
// descriptors 0-2 and nothing else: every other descriptor is closed, every
// signal has its default action and none is blocked. Failures to start (no
// such program, not executable, a bad working folder) are reported by the
// start call itself, never as an exit code of the child.
//
// Exit codes are what the child passed to exit (0-255 on this system); a
// child ended by a signal reads 128 + the signal number, except that one
// ended by TerminateProcess reads the code TerminateProcess was given.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/thread.h"

// Access rights of process handles.
inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

// CreateProcessW's creation flags that are accepted. None changes anything
// here: there are no consoles, priorities or error-mode settings.
inline constexpr DWORD DETACHED_PROCESS = 0x00000008;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
inline constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
inline constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

// STARTUPINFOW.dwFlags and wShowWindow values the system passes.
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
inline constexpr WORD SW_HIDE = 0;
inline constexpr WORD SW_SHOWNORMAL = 1;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

namespace platform {

// A POSIX identity for a child to take before it runs its program.
struct TargetUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups, as initgroups gives them
};

struct ProcessOptions {
  // The program to run when it is not arguments[0] (CreateProcessW's
  // lpApplicationName); arguments[0] is still what the child sees as argv[0].
  std::u16string program;
  // The child's environment, "NAME=value" entries; nullopt passes this
  // process's own.
  std::optional<std::vector<std::u16string>> environment;
  // The child's current folder; empty keeps this process's.
  std::filesystem::path working_folder;
  // A detached child belongs to nobody: no handle, and it never becomes this
  // process's zombie.
  bool detached = false;
  // The user the child runs as; nullopt (or this process's own uid) keeps
  // this process's identity. Taking another uid needs root: without it the
  // start fails with ERROR_PRIVILEGE_NOT_HELD before anything runs. The
  // child sets its groups, group and user, in that order, before it enters
  // the working folder, so the folder is entered with the new rights.
  std::optional<TargetUser> user;
  // A descriptor the child gets as its standard output; the caller keeps
  // (and closes) its own. -1 keeps this process's standard output.
  int standard_output = -1;
};

struct StartedProcess {
  HANDLE process = nullptr;  // null for a detached start
  DWORD process_id = 0;
};

// Starts a program with `arguments` as its argv. The program is a path; one
// without a '/' is looked for beside this process's executable and then in
// PATH (never in the current folder: a file planted there must not run). A
// program ending in ".exe" that does not exist is tried without it.
// nullopt with the last error set: ERROR_FILE_NOT_FOUND (no such program),
// ERROR_ACCESS_DENIED (not executable), ERROR_BAD_EXE_FORMAT,
// ERROR_DIRECTORY (the working folder cannot be entered),
// ERROR_INVALID_PARAMETER (no arguments, or one holding a NUL),
// ERROR_PRIVILEGE_NOT_HELD (another user, and this process may not become it).
std::optional<StartedProcess> StartProcess(std::span<const std::u16string> arguments, const ProcessOptions& options);

}  // namespace platform

extern "C" {

// Starts a program by CreateProcessW's rules: lpApplicationName names the
// program (resolved as StartProcess does) and lpCommandLine, parsed by the
// rules of command_line.h, gives the arguments; without lpApplicationName
// the first argument is the program. lpEnvironment is a block of
// "NAME=value" strings ending in an empty one, of WCHARs with
// CREATE_UNICODE_ENVIRONMENT, else of ASCII bytes. The thread handle stands
// for the child's main thread: it is signalled when the child ends, and its
// id is the process id. Unsupported: CREATE_SUSPENDED and other flags not
// listed above (ERROR_INVALID_PARAMETER), STARTF_USESTDHANDLES
// (ERROR_NOT_SUPPORTED). bInheritHandles is ignored: no handle is inherited.
BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);

// CreateProcessW for the account of a primary token (token.h, session.h): a
// token of this process's own account starts the program as CreateProcessW
// does; a token of another POSIX user (the console user) starts it with that
// user's uid, group and supplementary groups. The token needs TOKEN_QUERY,
// TOKEN_DUPLICATE and TOKEN_ASSIGN_PRIMARY (ERROR_ACCESS_DENIED) and must be
// a primary token (ERROR_BAD_TOKEN_TYPE). When this process may not act as
// the token's user (it is not root), the call fails with
// ERROR_PRIVILEGE_NOT_HELD and nothing starts. lpStartupInfo->lpDesktop may
// be null, empty or "Winsta0\\Default" (any case), the one desktop there is;
// any other name fails with ERROR_INVALID_PARAMETER. The rest is as
// CreateProcessW; lpEnvironment is typically CreateEnvironmentBlock's block
// with CREATE_UNICODE_ENVIRONMENT, and null passes this process's own.
BOOL WINAPI CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                                 BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                 LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                 LPPROCESS_INFORMATION lpProcessInformation);

// *lpExitCode receives the exit code, STILL_ACTIVE while the process runs.
// The exit code of a process that is not this process's child cannot be
// known; once such a process has ended this fails with ERROR_ACCESS_DENIED.
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// Kills the process (SIGKILL) and returns at once; once it has ended its exit
// code is uExitCode. FALSE with ERROR_ACCESS_DENIED when it had already ended.
// On GetCurrentProcess() it ends this process with uExitCode.
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);

DWORD WINAPI GetCurrentProcessId();

// The pseudo-handle that stands for this process in GetExitCodeProcess and
// TerminateProcess; it needs no closing.
HANDLE WINAPI GetCurrentProcess();

// A handle to the running process dwProcessId. For a child this process
// started and still holds a handle to, it is the same process object (exit
// code included). Null with ERROR_INVALID_PARAMETER when there is no such
// process, ERROR_ACCESS_DENIED when it may not be watched.
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);

}  // extern "C"
