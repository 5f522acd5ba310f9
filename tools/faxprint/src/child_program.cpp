// Starting, waiting for and ending a child program.
#include "child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

// Start builds the child's environment from this process's own variables, read through this array.
extern char** environ;

namespace faxprint {
namespace {

// A child that does not end within this of SIGTERM is killed.
constexpr std::chrono::seconds kStopLimit{1};

// The text before the first '='; an entry with no '=' is its own name in full.
std::string VariableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

// A child still running when the object goes is stopped and reaped (Stop).
ChildProgram::~ChildProgram() { Stop(); }

ChildProgram::ChildProgram(ChildProgram&& other) noexcept : pid_(other.pid_), pidfd_(std::move(other.pidfd_)) {
  // The moved-from object then has no child, so its destructor signals and reaps nothing.
  other.pid_ = -1;
}

bool ChildProgram::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         bool quiet, std::string& error, int passed, int output) {
  std::vector<std::string> variables;
  // An inherited variable is dropped when an extra one has its name, and the extras go last: with
  // "LANG=C" inherited and "LANG=de" given, only "LANG=de" reaches the child.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    bool replaced = false;
    for (const auto& extra : environment) replaced = replaced || VariableName(extra) == VariableName(text);
    if (!replaced) variables.push_back(std::move(text));
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> args;
  std::vector<char*> envp;
  // These pointers stay valid only while `argv` and `variables` live, which covers the posix_spawn
  // call below.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  } else if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // dup2 leaves the child's copy open across exec; every other descriptor
  // of ours is close-on-exec.
  if (passed >= 0) posix_spawn_file_actions_adddup2(&actions, passed, kPassedFd);
  // The child starts with no signal blocked (faxprint blocks its stop
  // signals for its watcher) and in a process group of its own, so that a
  // Ctrl-C at the terminal reaches faxprint alone: faxprint cancels the job,
  // and its children end as their peers do.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // posix_spawn takes argv[0] as a path with no PATH search and answers an error number rather
  // than setting errno; `argv` must not be empty.
  int failed = posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return false;
  }
  // pidfd_open failing gives -1, which leaves the descriptor empty.
  pidfd_ = platform::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!pidfd_) {
    // errno is kept before kill and waitpid can change it; the child is killed and reaped so that
    // no unwatched child or zombie is left.
    const int code = errno;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    error = "cannot watch " + argv[0] + ": " + std::strerror(code);
    return false;
  }
  return true;
}

bool ChildProgram::WaitForExit(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The remaining time is taken again on each turn, so a poll interrupted by a signal does not
    // lengthen the wait; a deadline already past becomes a zero timeout, a check without waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watch{pidfd_.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

std::optional<int> ChildProgram::Wait(std::chrono::milliseconds limit) {
  auto ending = WaitForEnd(limit);
  // Death by a signal answers nullopt, just as a child still running at `limit` does.
  if (!ending || !ending->exited) return std::nullopt;
  return ending->code;
}

std::optional<ChildProgram::Ending> ChildProgram::WaitForEnd(std::chrono::milliseconds limit) {
  // No child: never started, or already reaped or stopped.
  if (pid_ <= 0) return std::nullopt;
  if (!WaitForExit(limit)) {
    Stop();
    return std::nullopt;
  }
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  // The pid is cleared even when waitpid failed, so that no later Stop signals a number the system
  // may have reused.
  pid_ = -1;
  pidfd_.Reset();
  if (done < 0) return std::nullopt;
  if (WIFEXITED(status)) return Ending{true, WEXITSTATUS(status)};
  // A status neither exited nor signalled gives code 0.
  return Ending{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

bool ChildProgram::Running() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  // WNOWAIT leaves the child to be reaped later; with WNOHANG a zero si_pid means it has not
  // ended. A failing waitid counts as not running.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void ChildProgram::Terminate() const {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

std::optional<ChildProgram::Ending> ChildProgram::End() const {
  if (pid_ <= 0) return std::nullopt;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) {
    return std::nullopt;
  }
  // si_status is the exit code for CLD_EXITED and otherwise the signal number.
  return Ending{info.si_code == CLD_EXITED, info.si_status};
}

std::string ChildProgram::Ending::Describe() const {
  if (exited) return "ended with exit code " + std::to_string(code);
  // The name comes without "SIG" (9 gives "KILL", so "SIGKILL"), or null for a number with no
  // name.
  const char* name = sigabbrev_np(code);
  return "was killed by " + (name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(code));
}

// SIGTERM, up to kStopLimit for the child to end, SIGKILL if it has not, then a blocking reap.
void ChildProgram::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // A simulator ends at once on SIGTERM; one that does not is killed.
  if (!WaitForExit(kStopLimit)) ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  pidfd_.Reset();
}

}  // namespace faxprint
