// Starting a program in the console user's session: LaunchProcess and
// LaunchProcess_0.
//
// The rendering plug-in runs partly in the spooler, as the local system
// account, and still has to start the send dialog where the user sees it.
// So a system-account caller starts the program with the token of the user
// logged on at the console; any other caller with a copy of its own token.
//
//   GetOSVer ── 1 (5.0) ──> LaunchProcess2000      explorer.exe's token
//            └─ else ────> LaunchProcessXPandLater  GetSessionUserTorken
//                                                     ├ system account: WTSQueryUserToken
//                                                     └ else / no token: own token
//                                                   CreateEnvironmentBlock
//                                                   CreateProcessAsUserW
//
// The console-session calls are taken at run time by name, each library
// loaded for the call and freed after it, so a system without them still
// launches (with the caller's own token).
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/session/session.h"
#include "platform/session/token.h"
#include "platform/shell/os_version.h"
#include "platform/shell/system_info.h"
#include "session_launch.h"

namespace brimlet {
namespace {

// The version classes, newest first: a version belongs to the first row it
// is not older than.
struct OsClassRow {
  OsVersion since;
  OsClassInfo info;
};
constexpr OsClassRow kOsClasses[] = {
    {{7, 0}, {OsClass::kNewer, u"New OS"}},
    {{6, 0}, {OsClass::kVista, u"VISTA"}},
    {{5, 1}, {OsClass::kXp, u"XP"}},
    {{5, 0}, {OsClass::kWindows2000, u"W2K"}},
};
constexpr OsClassInfo kUnknownOs = {OsClass::kUnknown, u"?"};

bool g_version_overridden = false;
std::optional<OsVersion> g_version_override;

std::optional<OsVersion> SystemVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return std::nullopt;
  return OsVersion{info.dwMajorVersion, info.dwMinorVersion};
}

// The session user's desktop, the one interactive desktop there is.
constexpr char16_t kInteractiveDesktop[] = u"Winsta0\\Default";

// The desktop's name in a buffer of its own: STARTUPINFOW takes it unconst.
struct DesktopName {
  WCHAR text[sizeof(kInteractiveDesktop) / sizeof(WCHAR)];
  DesktopName() { std::copy(std::begin(kInteractiveDesktop), std::end(kInteractiveDesktop), text); }
};

// A library loaded for one call and freed after it.
class LibraryForCall {
 public:
  explicit LibraryForCall(const char16_t* name) : module_(LoadLibraryW(name)) {}
  ~LibraryForCall() {
    if (module_) FreeLibrary(module_);
  }
  LibraryForCall(const LibraryForCall&) = delete;
  LibraryForCall& operator=(const LibraryForCall&) = delete;

  template <class Function>
  Function Find(const char* name) const {
    return module_ ? reinterpret_cast<Function>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};

// The active console session's number; 0 when the call is missing.
DWORD ActiveConsoleSessionId() {
  LibraryForCall kernel(u"kernel32.dll");
  auto function = kernel.Find<DWORD(WINAPI*)()>("WTSGetActiveConsoleSessionId");
  return function ? function() : 0;
}

// The token of the user logged on in `session` (null when there is none);
// nullopt when the call is missing.
std::optional<HANDLE> QueryUserToken(DWORD session) {
  LibraryForCall wtsapi(u"wtsapi32.dll");
  auto function = wtsapi.Find<BOOL(WINAPI*)(ULONG, PHANDLE)>("WTSQueryUserToken");
  if (!function) return std::nullopt;
  HANDLE token = nullptr;
  if (!function(session, &token)) token = nullptr;
  return token;
}

// Keeps the last error of the call that decided a result across the
// clean-up calls after it.
class KeepLastError {
 public:
  KeepLastError() : error_(GetLastError()) {}
  ~KeepLastError() { SetLastError(error_); }

 private:
  DWORD error_;
};

// Ends, when it goes, the self-impersonation it started: no impersonation
// outlives the call that began it.
class SelfImpersonation {
 public:
  explicit SelfImpersonation(bool wanted) {
    if (!wanted) return;
    active_ = ImpersonateSelf(SecurityImpersonation) != FALSE;
    if (!active_) RevertToSelf();  // undo whatever a failed attempt left
  }
  ~SelfImpersonation() {
    if (active_) {
      KeepLastError keep;
      RevertToSelf();
    }
  }
  SelfImpersonation(const SelfImpersonation&) = delete;
  SelfImpersonation& operator=(const SelfImpersonation&) = delete;

 private:
  bool active_ = false;
};

// CompareSystemUserName: whether the caller is the local system account,
// i.e. its user name begins with the name of S-1-5-18 on this machine.
bool CompareSystemUserName() {
  SID system_sid{SID_REVISION, 1, SECURITY_NT_AUTHORITY, {SECURITY_LOCAL_SYSTEM_RID}};
  WCHAR system_name[256] = {};
  WCHAR domain[256] = {};
  DWORD name_chars = 256, domain_chars = 256;
  SID_NAME_USE use = SidTypeUnknown;
  if (!LookupAccountSidW(nullptr, &system_sid, system_name, &name_chars, domain, &domain_chars, &use)) return false;
  WCHAR user[256] = {};
  DWORD user_chars = 256;
  if (!GetUserNameW(user, &user_chars)) user[0] = 0;
  return platform::WideView(user).starts_with(std::u16string_view(system_name, name_chars));
}

// GetSessionUserTorken: the primary token the program starts with (see the
// top of this file); null when none could be made.
HANDLE GetSessionUserTorken() {
  const OsClass os = GetOSVer();
  const bool system = CompareSystemUserName();
  SelfImpersonation impersonation(!system);

  HANDLE token = nullptr;
  if (os >= OsClass::kXp && system) {
    const DWORD session = ActiveConsoleSessionId();
    std::optional<HANDLE> user_token = QueryUserToken(session);
    if (user_token) {
      token = *user_token;
    } else if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, FALSE,
                                &token)) {
      token = nullptr;
    }
  }
  // No console user (or not the system account): the caller's own token.
  if (!token) {
    ImpersonateSelf(SecurityImpersonation);
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, FALSE, &token)) token = nullptr;
    RevertToSelf();
  }
  if (!token) return nullptr;

  HANDLE primary = nullptr;
  if (!DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
    primary = nullptr;
  }
  KeepLastError keep;
  CloseHandle(token);
  return primary;
}

// LaunchProcessXPandLater: the program with the session user's token and
// environment on the interactive desktop; its process handle, or null.
HANDLE LaunchProcessXPandLater(LPWSTR command_line) {
  HANDLE token = GetSessionUserTorken();
  if (!token) {
    BkLog(u"    GetSessionUserTorken : error\n");
    return nullptr;
  }
  LPVOID environment = nullptr;
  if (!CreateEnvironmentBlock(&environment, token, FALSE)) {
    BkLog(u"    CreateEnvironmentBlock error\n");
    KeepLastError keep;
    CloseHandle(token);
    return nullptr;
  }
  DesktopName desktop;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.lpDesktop = desktop.text;
  PROCESS_INFORMATION info{};
  BOOL created = CreateProcessAsUserW(token, nullptr, command_line, nullptr, nullptr, FALSE,
                                      CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, environment, nullptr, &startup,
                                      &info);
  KeepLastError keep;
  CloseHandle(token);
  if (created) CloseHandle(info.hThread);
  DestroyEnvironmentBlock(environment);
  return created ? info.hProcess : nullptr;
}

// LaunchProcess2000: the program with the token of the user's explorer.exe,
// found in a snapshot of the running processes. The steps after it (its
// token made primary, the caller's profile loaded with it, the process
// created on the interactive desktop, the profile unloaded) need what this
// system does not have: process snapshots and user profiles to load. So no
// explorer.exe is ever found, and the path fails as it does on Windows when
// none runs; the self-impersonation is ended before it returns.
HANDLE LaunchProcess2000(LPWSTR) {
  SelfImpersonation impersonation(!CompareSystemUserName());
  SetLastError(ERROR_NOT_FOUND);
  return nullptr;
}

// LaunchProcess_0's choice of path: class 1 is 5.0's, every other (and an
// unreadable version) the later one.
HANDLE Launch(LPWSTR command_line) {
  return GetOSVer() == OsClass::kWindows2000 ? LaunchProcess2000(command_line)
                                              : LaunchProcessXPandLater(command_line);
}

}  // namespace

OsClassInfo ClassifyOsVersion(std::optional<OsVersion> version) {
  if (!version) return kUnknownOs;
  for (const OsClassRow& row : kOsClasses) {
    if (version->major > row.since.major || (version->major == row.since.major && version->minor >= row.since.minor)) {
      return row.info;
    }
  }
  return kUnknownOs;
}

OsClass GetOSVer() {
  OsClassInfo info = ClassifyOsVersion(g_version_overridden ? g_version_override : SystemVersion());
  BkLog(u"%s\n", info.log_word);
  return info.os_class;
}

namespace testing {
void SetOsVersionForTesting(std::optional<OsVersion> version) {
  g_version_overridden = true;
  g_version_override = version;
}
void ResetOsVersionForTesting() {
  g_version_overridden = false;
  g_version_override.reset();
}
}  // namespace testing

}  // namespace brimlet

extern "C" BOOL WINAPI LaunchProcess_0(LPWSTR command_line, HANDLE* process) {
  if (!process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *process = nullptr;
  if (!command_line) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    *process = brimlet::Launch(command_line);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // only the log's text can throw, when memory runs out
  }
  return *process ? TRUE : FALSE;
}

extern "C" BOOL WINAPI LaunchProcess(LPWSTR command_line, BOOL wait) {
  HANDLE process = nullptr;
  if (!LaunchProcess_0(command_line, &process)) return FALSE;
  BOOL result = TRUE;
  try {
    const std::u16string_view command(command_line);
    for (bool waiting = wait != FALSE; waiting;) {
      switch (WaitForSingleObject(process, INFINITE)) {
        case WAIT_OBJECT_0:
          waiting = false;
          break;
        case WAIT_TIMEOUT:
          brimlet::BkLog(u"WAIT_TIMEOUT[%s]\n", command);
          break;
        case WAIT_ABANDONED:
          brimlet::BkLog(u"mutix signal(WAIT_ABANDONED)[%s]\n", command);
          result = FALSE;
          waiting = false;
          break;
        default:
          brimlet::BkLog(u"WAIT_FAILED[%s]\n", command);
          result = FALSE;
          waiting = false;
          break;
      }
    }
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    result = FALSE;
  }
  CloseHandle(process);
  return result;
}
