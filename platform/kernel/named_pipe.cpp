// The named-pipe calls on top of the two ends (named_pipe_end.h) and the
// pipe folders (named_pipe_folder.h).
#include "platform/kernel/named_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "errno_map.h"
#include "named_pipe_end.h"
#include "named_pipe_folder.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

namespace platform {

namespace internal {

namespace {

constexpr DWORD kPipeModeSupported = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
// How often a waiting WaitNamedPipeW looks at the pipe's instances again.
constexpr auto kWaitLookInterval = std::chrono::milliseconds(5);

HANDLE FailHandle(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

HANDLE CreateServerInstance(std::u16string_view name, DWORD open_mode, DWORD max_instances, DWORD timeout_ms) {
  UniqueFd folder = OpenPipeFolder(name, true);
  if (!folder) return INVALID_HANDLE_VALUE;
  PipeFolderLock folder_lock(folder.get());
  if (!folder_lock.locked()) return FailHandle(Win32ErrorFromErrno(errno));
  std::vector<PipeInstanceEntry> live = LiveInstances(folder.get());
  if (live.empty()) {
    WritePipeSettings(folder.get(), {max_instances, timeout_ms == 0 ? 50u : timeout_ms});
  } else {
    if (open_mode & FILE_FLAG_FIRST_PIPE_INSTANCE) return FailHandle(ERROR_ACCESS_DENIED);
    const PipeSettings settings = ReadPipeSettings(folder.get());
    if (settings.max_instances != PIPE_UNLIMITED_INSTANCES && live.size() >= settings.max_instances) {
      return FailHandle(ERROR_PIPE_BUSY);
    }
  }
  int number = 0;
  while (std::any_of(live.begin(), live.end(), [&](const PipeInstanceEntry& e) { return e.number == number; })) {
    ++number;
  }
  auto end = PipeServerEnd::Create(std::move(folder), number, open_mode & PIPE_ACCESS_DUPLEX);
  if (!end) return INVALID_HANDLE_VALUE;
  return InsertHandle(std::move(end));
}

// Connects to one listening instance; an invalid descriptor when its queue is
// taken or it went away meanwhile.
UniqueFd ConnectInstance(int folder_fd, const PipeInstanceEntry& instance) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  const std::string path = SocketAddressPath(folder_fd, InstanceSocketName(instance.number, instance.server_system));
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return UniqueFd();
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return UniqueFd();
  if (!PeerIsTrusted(fd.get())) return UniqueFd();
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return UniqueFd();
  return fd;
}

HANDLE OpenClientEnd(std::u16string_view path, DWORD access) {
  auto name = PipeNameOf(path, false);
  if (!name) return INVALID_HANDLE_VALUE;
  UniqueFd folder = OpenPipeFolder(*name, false);
  if (!folder) return INVALID_HANDLE_VALUE;
  PipeFolderLock folder_lock(folder.get());
  if (!folder_lock.locked()) return FailHandle(Win32ErrorFromErrno(errno));
  std::vector<PipeInstanceEntry> live = LiveInstances(folder.get());
  if (live.empty()) return FailHandle(ERROR_FILE_NOT_FOUND);
  for (const PipeInstanceEntry& instance : live) {
    if (!instance.listening) continue;
    UniqueFd connection = ConnectInstance(folder.get(), instance);
    if (!connection) continue;
    HANDLE handle = InsertHandle(std::make_shared<PipeClientEnd>(std::move(connection), access, instance.server_system));
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  return FailHandle(ERROR_PIPE_BUSY);
}

enum class InstanceLook { kNoPipe, kAllBusy, kOneWaits };

InstanceLook LookAtInstances(std::u16string_view name, DWORD* default_timeout_ms) {
  UniqueFd folder = OpenPipeFolder(name, false);
  if (!folder) return InstanceLook::kNoPipe;
  PipeFolderLock folder_lock(folder.get());
  std::vector<PipeInstanceEntry> live = LiveInstances(folder.get());
  if (live.empty()) return InstanceLook::kNoPipe;
  if (default_timeout_ms) *default_timeout_ms = ReadPipeSettings(folder.get()).default_timeout_ms;
  return std::any_of(live.begin(), live.end(), [](const PipeInstanceEntry& e) { return e.listening; })
             ? InstanceLook::kOneWaits
             : InstanceLook::kAllBusy;
}

BOOL WaitForInstance(std::u16string_view path, DWORD timeout_ms) {
  auto name = PipeNameOf(path, false);
  if (!name) return FALSE;
  DWORD default_timeout = 50;
  const auto start = std::chrono::steady_clock::now();
  InstanceLook look = LookAtInstances(*name, &default_timeout);
  const DWORD limit = timeout_ms == NMPWAIT_USE_DEFAULT_WAIT ? default_timeout : timeout_ms;
  for (;;) {
    if (look == InstanceLook::kNoPipe) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    if (look == InstanceLook::kOneWaits) return TRUE;
    if (limit != NMPWAIT_WAIT_FOREVER && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limit)) {
      SetLastError(ERROR_SEM_TIMEOUT);
      return FALSE;
    }
    std::this_thread::sleep_for(kWaitLookInterval);
    look = LookAtInstances(*name, nullptr);
  }
}

BOOL PeerProcessIdOf(HANDLE handle, PULONG pid, bool want_server_end) {
  if (!pid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto end = LookupHandleAs<PipeEnd>(handle);
  if (!end) return FALSE;
  // The client id is asked of a server end, the server id of a client end.
  if (end->IsServer() != want_server_end) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  pid_t peer = 0;
  if (!end->PeerProcessId(peer)) return FALSE;
  *pid = static_cast<ULONG>(peer);
  return TRUE;
}

}  // namespace

bool OpenNamedPipeIfPipeName(LPCWSTR name, DWORD access, HANDLE* result) {
  std::u16string_view path = WideView(name);
  if (!LooksLikePipeName(path)) return false;
  *result = GuardExport(INVALID_HANDLE_VALUE, [&] { return OpenClientEnd(path, access); });
  return true;
}

}  // namespace internal

bool IsNamedPipeServerLocalSystem(HANDLE handle) {
  auto end = std::dynamic_pointer_cast<internal::PipeClientEnd>(LookupHandle(handle));
  pid_t pid = 0;
  return end && end->server_system() && end->PeerProcessId(pid);
}

}  // namespace platform

using namespace platform;
using namespace platform::internal;

extern "C" {

HANDLE WINAPI CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances, DWORD, DWORD,
                               DWORD nDefaultTimeOut, LPSECURITY_ATTRIBUTES) {
  if (!lpName) return FailHandle(ERROR_INVALID_PARAMETER);
  const DWORD access = dwOpenMode & PIPE_ACCESS_DUPLEX;
  if (access == 0 || (dwOpenMode & ~(PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE)) != 0 ||
      (dwPipeMode & ~kPipeModeSupported) != 0 || nMaxInstances == 0 || nMaxInstances > PIPE_UNLIMITED_INSTANCES) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  return GuardExport(INVALID_HANDLE_VALUE, [&] {
    auto name = PipeNameOf(WideView(lpName), true);
    if (!name) return INVALID_HANDLE_VALUE;
    return CreateServerInstance(*name, dwOpenMode, nMaxInstances, nDefaultTimeOut);
  });
}

BOOL WINAPI ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED lpOverlapped) {
  if (lpOverlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto end = LookupHandleAs<PipeServerEnd>(hNamedPipe);
  return end ? end->Connect() : FALSE;
}

BOOL WINAPI DisconnectNamedPipe(HANDLE hNamedPipe) {
  auto end = LookupHandleAs<PipeServerEnd>(hNamedPipe);
  return end ? end->Disconnect() : FALSE;
}

BOOL WINAPI WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut) {
  if (!lpNamedPipeName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&] { return WaitForInstance(WideView(lpNamedPipeName), nTimeOut); });
}

BOOL WINAPI GetNamedPipeClientProcessId(HANDLE Pipe, PULONG ClientProcessId) {
  return PeerProcessIdOf(Pipe, ClientProcessId, true);
}

BOOL WINAPI GetNamedPipeServerProcessId(HANDLE Pipe, PULONG ServerProcessId) {
  return PeerProcessIdOf(Pipe, ServerProcessId, false);
}

}  // extern "C"
