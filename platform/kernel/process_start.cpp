// Starting a child: fork, then exec the program directly (no shell).
//
//   parent ──fork──> child ──execve──> program
//      ▲               │ on failure: {stage, errno} on the report pipe, _exit
//      └── report pipe ┘ (O_CLOEXEC: a successful exec closes it, and the
//                         parent reads end-of-file with no report)
//
// A child that is to run as another user sets its groups, group and user
// (in that order: once the user is changed it may not change the others)
// before it enters its working folder and execs.
//
// A detached start puts one more process in between, which starts a new
// session, forks the program's process, reports its pid and exits at once;
// the parent reaps that middle process, and the program, whose parent is
// then gone, belongs to init (or the nearest subreaper) and never becomes a
// zombie here.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/unique_fd.h"
#include "process_object.h"

extern char** environ;

namespace platform::internal {
namespace {

// What a child writes on the report pipe.
struct ChildReport {
  std::int32_t stage;
  std::int32_t value;  // the program's pid for kStarted, else errno
};
enum Stage : std::int32_t { kStarted = 0, kForkFailed = 1, kChdirFailed = 2, kExecFailed = 3, kIdentityFailed = 4 };

// The child's error codes, by the stage that failed.
DWORD ErrorOf(const ChildReport& report) {
  switch (report.stage) {
    case kForkFailed: return ERROR_NOT_ENOUGH_MEMORY;
    case kChdirFailed: return ERROR_DIRECTORY;
    case kIdentityFailed: return ERROR_PRIVILEGE_NOT_HELD;
    default: return Win32ErrorFromErrno(report.value);
  }
}

// Everything the child needs, made before fork: in the child of a threaded
// process only async-signal-safe calls may run, so it allocates nothing.
struct ChildPlan {
  std::string program;
  std::vector<std::string> argument_text;
  std::vector<std::string> environment_text;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string working_folder;
  int highest_fd = 1024;
  std::optional<TargetUser> user;  // set only when the child must change its identity
  int standard_output = -1;
};

bool EndsWithExe(const std::string& path) {
  return path.size() > 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

// The names a program may have here: as given, and without a ".exe" that
// a Windows caller wrote.
std::vector<std::string> Spellings(const std::string& name) {
  std::vector<std::string> spellings{name};
  if (EndsWithExe(name)) spellings.push_back(name.substr(0, name.size() - 4));
  return spellings;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The path to exec for `program`; nullopt with ERROR_FILE_NOT_FOUND.
std::optional<std::string> ResolveProgram(std::u16string_view program) {
  std::string name = Utf16ToUtf8(program);
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  if (name.find('/') != std::string::npos) {
    for (const std::string& spelling : Spellings(name)) {
      if (::access(spelling.c_str(), F_OK) == 0) return spelling;
    }
    return name;  // exec says why it cannot run
  }
  // Beside this program, then PATH. Empty and relative PATH entries would
  // mean the current folder, which is searched on Windows but is where a
  // planted file would sit; they are skipped.
  std::vector<std::string> folders;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(self.parent_path().string());
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      std::string_view folder = rest.substr(0, colon);
      if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const std::string& folder : folders) {
    for (const std::string& spelling : Spellings(name)) {
      std::string candidate = folder + "/" + spelling;
      if (IsExecutableFile(candidate)) return candidate;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

bool HoldsNul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

std::optional<ChildPlan> MakePlan(std::span<const std::u16string> arguments, const ProcessOptions& options) {
  if (arguments.empty() || HoldsNul(options.program)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  ChildPlan plan;
  for (const std::u16string& argument : arguments) {
    if (HoldsNul(argument)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    plan.argument_text.push_back(Utf16ToUtf8(argument));
  }
  if (options.environment) {
    for (const std::u16string& entry : *options.environment) {
      if (HoldsNul(entry)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
      }
      plan.environment_text.push_back(Utf16ToUtf8(entry));
    }
  } else {
    for (char** entry = environ; entry && *entry; ++entry) plan.environment_text.emplace_back(*entry);
  }
  auto program = ResolveProgram(options.program.empty() ? std::u16string_view(arguments[0]) : options.program);
  if (!program) return std::nullopt;
  plan.program = std::move(*program);
  plan.working_folder = options.working_folder.string();
  plan.standard_output = options.standard_output;
  // Only root may become another user; a start that would need it and
  // cannot fails here, before anything runs.
  if (options.user && options.user->uid != ::geteuid()) {
    if (::geteuid() != 0) {
      SetLastError(ERROR_PRIVILEGE_NOT_HELD);
      return std::nullopt;
    }
    plan.user = options.user;
  }

  for (std::string& text : plan.argument_text) plan.argv.push_back(text.data());
  plan.argv.push_back(nullptr);
  for (std::string& text : plan.environment_text) plan.envp.push_back(text.data());
  plan.envp.push_back(nullptr);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    plan.highest_fd = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
  }
  return plan;
}

// ---- In the child: async-signal-safe calls only from here to the exec. ----

void WriteReport(int fd, Stage stage, std::int32_t value) {
  ChildReport report{stage, value};
  while (::write(fd, &report, sizeof(report)) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void Fail(int report_fd, Stage stage, int error) {
  WriteReport(report_fd, stage, error);
  ::_exit(127);
}

[[noreturn]] void ExecChild(const ChildPlan& plan, int report_fd) {
  // A new program starts as a Windows process does: default signal actions
  // (ignored ones would survive the exec) and nothing blocked.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (plan.standard_output >= 0 && ::dup2(plan.standard_output, STDOUT_FILENO) < 0) Fail(report_fd, kExecFailed, errno);
  if (plan.user) {
    const TargetUser& user = *plan.user;
    if (::setgroups(user.groups.size(), user.groups.data()) != 0) Fail(report_fd, kIdentityFailed, errno);
    if (::setgid(user.gid) != 0) Fail(report_fd, kIdentityFailed, errno);
    if (::setuid(user.uid) != 0) Fail(report_fd, kIdentityFailed, errno);
  }
  if (!plan.working_folder.empty() && ::chdir(plan.working_folder.c_str()) != 0) Fail(report_fd, kChdirFailed, errno);
  // Everything but 0-2 closes at the exec (the report pipe too, which tells
  // the parent it succeeded).
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd <= plan.highest_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  Fail(report_fd, kExecFailed, errno);
}

[[noreturn]] void RunDetachedMiddle(const ChildPlan& plan, int report_fd) {
  ::setsid();
  pid_t program = ::fork();
  if (program < 0) Fail(report_fd, kForkFailed, errno);
  if (program == 0) ExecChild(plan, report_fd);
  WriteReport(report_fd, kStarted, program);
  ::_exit(0);
}

// ---- Back in the parent. ----

// Reads reports until every copy of the write end is closed.
std::vector<ChildReport> ReadReports(int fd) {
  std::array<unsigned char, 4 * sizeof(ChildReport)> bytes{};
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) break;  // more than any child writes
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  std::vector<ChildReport> reports(filled / sizeof(ChildReport));
  if (!reports.empty()) std::memcpy(reports.data(), bytes.data(), reports.size() * sizeof(ChildReport));
  return reports;
}

void Reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<StartedChild> StartChild(std::span<const std::u16string> arguments, const ProcessOptions& options) {
  std::optional<ChildPlan> plan;
  try {
    plan = MakePlan(arguments, options);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  if (!plan) return std::nullopt;

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);

  pid_t pid = ::fork();
  if (pid < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // EAGAIN: out of processes or memory
    return std::nullopt;
  }
  if (pid == 0) {
    if (options.detached) RunDetachedMiddle(*plan, write_end.get());
    ExecChild(*plan, write_end.get());
  }
  write_end.Reset();
  std::vector<ChildReport> reports = ReadReports(read_end.get());
  if (options.detached) Reap(pid);

  pid_t started = pid;
  for (const ChildReport& report : reports) {
    if (report.stage == kStarted) {
      started = report.value;
      continue;
    }
    if (!options.detached) Reap(pid);
    SetLastError(ErrorOf(report));
    return std::nullopt;
  }
  if (options.detached) {
    if (started == pid) {  // the middle process died before it could report
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return std::nullopt;
    }
    return StartedChild{nullptr, started};
  }

  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    int error = errno;
    ::kill(pid, SIGKILL);
    Reap(pid);
    SetLastErrorFromErrno(error);
    return std::nullopt;
  }
  try {
    return StartedChild{AdoptChild(pid, pidfd), pid};
  } catch (const std::bad_alloc&) {
    ::kill(pid, SIGKILL);
    ReapLater(pid, pidfd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
}

}  // namespace platform::internal
