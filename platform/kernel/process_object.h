// The in-process side of another process: its pidfd, whether and how it
// ended, and the kernel objects that process and main-thread handles are.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "thread_object.h"

namespace platform::internal {

struct ProcessStatus {
  bool ended = false;
  std::optional<DWORD> exit_code;  // known for children only
};

// One process this process watches. A child (started here) is reaped by the
// first status check that sees it end; if it is still running when the
// object goes, the reaper takes it over. Any other process (OpenProcess) can
// be watched and killed, but its exit code is not ours to read.
class ProcessObject {
 public:
  // Takes `pidfd` over.
  ProcessObject(pid_t pid, int pidfd, bool is_child);
  ~ProcessObject();
  ProcessObject(const ProcessObject&) = delete;
  ProcessObject& operator=(const ProcessObject&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the end of the process: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
  DWORD Wait(DWORD timeout_ms);
  ProcessStatus Status();
  BOOL Terminate(DWORD exit_code);

 private:
  void UpdateLocked();

  const pid_t pid_;
  const int pidfd_;
  const bool is_child_;
  std::mutex lock_;
  ProcessStatus status_;
  std::optional<DWORD> terminate_code_;  // set by TerminateProcess before its SIGKILL
};

// A child whose object still lives (so OpenProcess shares it), or null.
std::shared_ptr<ProcessObject> FindLiveChild(pid_t pid);

// Makes the object of a new child and registers it for FindLiveChild.
std::shared_ptr<ProcessObject> AdoptChild(pid_t pid, int pidfd);

// Hands a child that is still running to the reaper thread, which reaps it
// when it ends and closes `pidfd`.
void ReapLater(pid_t pid, int pidfd) noexcept;

// A process handle, with the access rights it was opened with.
class ProcessHandle final : public KernelObject {
 public:
  ProcessHandle(std::shared_ptr<ProcessObject> process, DWORD access)
      : process_(std::move(process)), access_(access) {}
  DWORD Wait(DWORD timeout_ms) override;
  ProcessObject& process() { return *process_; }
  bool Allows(DWORD access) const { return (access_ & access) != 0; }

 private:
  std::shared_ptr<ProcessObject> process_;
  DWORD access_;
};

// The main thread of a child (CreateProcessW's hThread): it ends when the
// process does, and its exit code is the process's.
class ProcessMainThread final : public ThreadKernelObject {
 public:
  explicit ProcessMainThread(std::shared_ptr<ProcessObject> process) : process_(std::move(process)) {}
  DWORD Wait(DWORD timeout_ms) override { return process_->Wait(timeout_ms); }
  std::optional<DWORD> ExitCode() override;

 private:
  std::shared_ptr<ProcessObject> process_;
};

// Starts a child (see platform::StartProcess). For a detached start the
// object is null and only the id is given. nullopt with the last error set.
struct StartedChild {
  std::shared_ptr<ProcessObject> object;
  pid_t pid = 0;
};
std::optional<StartedChild> StartChild(std::span<const std::u16string> arguments, const ProcessOptions& options);

// CreateProcessW's work (its arguments, checks and results), for a child
// that runs as `user` (nullopt: as this process). CreateProcessW and
// CreateProcessAsUserW both end here.
BOOL CreateProcessAs(const std::optional<TargetUser>& user, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                     DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                     LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);

}  // namespace platform::internal
