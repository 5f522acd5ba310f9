// The process calls: StartProcess, CreateProcessW and the calls on process
// handles.
#include "platform/kernel/process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "errno_map.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "process_object.h"

namespace platform {
namespace {

// GetCurrentProcess()'s value, as on Windows.
HANDLE const kCurrentProcess = INVALID_HANDLE_VALUE;

constexpr DWORD kAcceptedCreationFlags = DETACHED_PROCESS | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS |
                                         CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                                         CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW;

// The entries of an environment block: strings one after another, each
// ending in a NUL, the block in an empty one. Without
// CREATE_UNICODE_ENVIRONMENT the block is bytes, taken as ASCII (nullopt,
// ERROR_INVALID_PARAMETER, for any other byte).
std::optional<std::vector<std::u16string>> ReadEnvironmentBlock(LPVOID block, bool unicode) {
  std::vector<std::u16string> entries;
  if (unicode) {
    for (auto* entry = static_cast<const char16_t*>(block); *entry; entry += entries.back().size() + 1) {
      entries.emplace_back(entry);
    }
    return entries;
  }
  for (auto* entry = static_cast<const unsigned char*>(block); *entry; ++entry) {
    std::u16string text;
    for (; *entry; ++entry) {
      if (*entry > 0x7F) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
      }
      text += static_cast<char16_t>(*entry);
    }
    entries.push_back(std::move(text));
  }
  return entries;
}

std::shared_ptr<internal::ProcessHandle> LookupProcess(HANDLE process, DWORD needed_access) {
  auto handle = LookupHandleAs<internal::ProcessHandle>(process);
  if (handle && !handle->Allows(needed_access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return handle;
}

}  // namespace

std::optional<StartedProcess> StartProcess(std::span<const std::u16string> arguments, const ProcessOptions& options) {
  try {
    auto child = internal::StartChild(arguments, options);
    if (!child) return std::nullopt;
    StartedProcess started;
    started.process_id = static_cast<DWORD>(child->pid);
    if (child->object) {
      started.process = InsertHandle(std::make_shared<internal::ProcessHandle>(child->object, PROCESS_ALL_ACCESS));
    }
    return started;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
}

namespace internal {

BOOL CreateProcessAs(const std::optional<TargetUser>& user, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                     DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                     LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpProcessInformation || (!lpApplicationName && !lpCommandLine) ||
      (dwCreationFlags & ~platform::kAcceptedCreationFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  try {
    std::vector<std::u16string> arguments;
    if (lpCommandLine) arguments = platform::ParseCommandLine(platform::WideView(lpCommandLine));
    if (arguments.empty()) {
      if (!lpApplicationName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      arguments.emplace_back(platform::WideView(lpApplicationName));
    }
    platform::ProcessOptions options;
    if (lpApplicationName) options.program = platform::WideView(lpApplicationName);
    if (lpEnvironment) {
      options.environment =
          platform::ReadEnvironmentBlock(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
      if (!options.environment) return FALSE;
    }
    if (lpCurrentDirectory) options.working_folder = platform::ToPath(lpCurrentDirectory);
    options.user = user;

    auto child = platform::internal::StartChild(arguments, options);
    if (!child) return FALSE;
    HANDLE process = platform::InsertHandle(
        std::make_shared<platform::internal::ProcessHandle>(child->object, PROCESS_ALL_ACCESS));
    HANDLE thread = platform::InsertHandle(std::make_shared<platform::internal::ProcessMainThread>(child->object));
    // On Linux the main thread's id is the process id.
    *lpProcessInformation = PROCESS_INFORMATION{process, thread, static_cast<DWORD>(child->pid),
                                                static_cast<DWORD>(child->pid)};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace internal
}  // namespace platform

extern "C" BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                      LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  return platform::internal::CreateProcessAs(std::nullopt, lpApplicationName, lpCommandLine, dwCreationFlags,
                                             lpEnvironment, lpCurrentDirectory, lpStartupInfo, lpProcessInformation);
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hProcess == platform::kCurrentProcess) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto handle = platform::LookupProcess(hProcess, PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION);
  if (!handle) return FALSE;
  platform::internal::ProcessStatus status = handle->process().Status();
  if (!status.ended) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  if (!status.exit_code) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *lpExitCode = *status.exit_code;
  return TRUE;
}

extern "C" BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == platform::kCurrentProcess) ::_exit(static_cast<int>(uExitCode));
  auto handle = platform::LookupProcess(hProcess, PROCESS_TERMINATE);
  if (!handle) return FALSE;
  return handle->process().Terminate(uExitCode);
}

extern "C" DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

extern "C" HANDLE WINAPI GetCurrentProcess() { return platform::kCurrentProcess; }

extern "C" HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
  if (dwProcessId == 0 || dwProcessId > static_cast<DWORD>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto pid = static_cast<pid_t>(dwProcessId);
    std::shared_ptr<platform::internal::ProcessObject> process = platform::internal::FindLiveChild(pid);
    if (!process) {
      int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      if (pidfd < 0) {
        if (errno == ESRCH) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        platform::internal::SetLastErrorFromErrno();
        return nullptr;
      }
      process = std::make_shared<platform::internal::ProcessObject>(pid, pidfd, false);
    }
    return platform::InsertHandle(std::make_shared<platform::internal::ProcessHandle>(process, dwDesiredAccess));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
