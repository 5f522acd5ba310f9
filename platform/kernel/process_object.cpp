#include "process_object.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/kernel/sync.h"
#include "wait_deadline.h"

namespace platform::internal {
namespace {

struct ChildRegistry {
  std::mutex lock;
  std::unordered_map<pid_t, std::weak_ptr<ProcessObject>> children;
};

ChildRegistry& Children() {
  static ChildRegistry* registry = new ChildRegistry;  // outlives static destructors of other modules
  return *registry;
}

}  // namespace

ProcessObject::ProcessObject(pid_t pid, int pidfd, bool is_child) : pid_(pid), pidfd_(pidfd), is_child_(is_child) {}

ProcessObject::~ProcessObject() {
  if (is_child_) {
    ChildRegistry& registry = Children();
    std::lock_guard guard(registry.lock);
    if (auto it = registry.children.find(pid_); it != registry.children.end() && it->second.expired()) {
      registry.children.erase(it);
    }
  }
  {
    std::lock_guard guard(lock_);
    UpdateLocked();
    if (is_child_ && !status_.ended) {
      ReapLater(pid_, pidfd_);  // the reaper closes the pidfd
      return;
    }
  }
  ::close(pidfd_);
}

// Learns whether the process has ended, without blocking; a child that has
// is reaped here.
void ProcessObject::UpdateLocked() {
  if (status_.ended) return;
  if (is_child_) {
    int status = 0;
    pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
      status_.ended = true;
      if (WIFEXITED(status)) {
        status_.exit_code = static_cast<DWORD>(WEXITSTATUS(status));
      } else if (WIFSIGNALED(status)) {
        bool terminated = terminate_code_ && WTERMSIG(status) == SIGKILL;
        status_.exit_code = terminated ? *terminate_code_ : 128 + static_cast<DWORD>(WTERMSIG(status));
      }
      return;
    }
    // ECHILD: someone else reaped it (SIGCHLD set to SIG_IGN reaps every
    // child at once); it has ended, with a code nobody kept.
    if (!(reaped < 0 && errno == ECHILD)) return;
  } else {
    pollfd ready{pidfd_, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return;
  }
  status_.ended = true;
}

ProcessStatus ProcessObject::Status() {
  std::lock_guard guard(lock_);
  UpdateLocked();
  return status_;
}

DWORD ProcessObject::Wait(DWORD timeout_ms) {
  WaitDeadline deadline(timeout_ms);
  for (;;) {
    if (Status().ended) return WAIT_OBJECT_0;
    int left_ms = deadline.RemainingMs();
    if (left_ms == 0) return WAIT_TIMEOUT;
    // A pidfd polls readable once the process has ended.
    pollfd ready{pidfd_, POLLIN, 0};
    if (::poll(&ready, 1, left_ms) < 0 && errno != EINTR) {
      SetLastErrorFromErrno();
      return WAIT_FAILED;
    }
  }
}

BOOL ProcessObject::Terminate(DWORD exit_code) {
  std::lock_guard guard(lock_);
  UpdateLocked();
  if (status_.ended) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  terminate_code_ = exit_code;
  // Through the pidfd, so a recycled process id can never be hit.
  if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) {
    int error = errno;
    terminate_code_.reset();
    if (error == ESRCH) {
      SetLastError(ERROR_ACCESS_DENIED);  // ended in the meantime
      return FALSE;
    }
    return SetLastErrorFromErrno(error);
  }
  return TRUE;
}

std::shared_ptr<ProcessObject> FindLiveChild(pid_t pid) {
  ChildRegistry& registry = Children();
  std::lock_guard guard(registry.lock);
  auto it = registry.children.find(pid);
  return it == registry.children.end() ? nullptr : it->second.lock();
}

std::shared_ptr<ProcessObject> AdoptChild(pid_t pid, int pidfd) {
  auto object = std::make_shared<ProcessObject>(pid, pidfd, true);
  ChildRegistry& registry = Children();
  std::lock_guard guard(registry.lock);
  registry.children[pid] = object;
  return object;
}

DWORD ProcessHandle::Wait(DWORD timeout_ms) {
  if (!Allows(SYNCHRONIZE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return WAIT_FAILED;
  }
  return process_->Wait(timeout_ms);
}

std::optional<DWORD> ProcessMainThread::ExitCode() {
  ProcessStatus status = process_->Status();
  if (!status.ended) return std::nullopt;
  return status.exit_code.value_or(0);
}

}  // namespace platform::internal
