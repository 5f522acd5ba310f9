// Second processes for the tests of mutexes, events and processes.
//
// A test starts this same test binary again with NORVANE_TEST_CHILD naming a
// role. Each test file lists its roles and hooks them in with
//
//   [[maybe_unused]] const bool kRoles = platform::testing::RunChildRoleIfAsked(kChildRoles);
//
// which, in a child, runs the role before GoogleTest starts and exits with
// the role's result. The child is a fresh exec, not a fork, so it shares no
// memory and no open objects with the test: what it sees of a named object it
// sees through the name. Roles get their arguments from argv[1..] and talk
// to the parent one byte at a time over stdin and stdout; every read has a
// time-out and a closed pipe ends the role, so children stop by themselves.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace platform::testing {

inline constexpr char kChildRoleVariable[] = "NORVANE_TEST_CHILD";
// Generous: a child that needs longer than this is stuck.
inline constexpr int kChildTimeoutMs = 30000;

using ChildRoleFunction = int (*)(const std::vector<std::string>& args);
struct ChildRole {
  std::string_view name;
  ChildRoleFunction run;
};

// The path of this test binary.
inline std::string SelfPath() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// This process's argv, read back from the kernel.
inline std::vector<std::string> OwnArgv() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    argv.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

// In a child started for one of `roles`: runs it and exits with its result.
// Anywhere else: returns false at once.
inline bool RunChildRoleIfAsked(std::span<const ChildRole> roles) {
  const char* wanted = std::getenv(kChildRoleVariable);
  if (!wanted) return false;
  for (const ChildRole& role : roles) {
    if (role.name != wanted) continue;
    std::vector<std::string> argv = OwnArgv();
    std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    ::_exit(role.run(args));  // no static destructors, no leak report: the role is all there is
  }
  return false;
}

// Child side: one byte to the parent.
inline bool SendToParent(char message) { return ::write(STDOUT_FILENO, &message, 1) == 1; }

// Reads one byte within `timeout_ms`; nullopt on time-out or a closed pipe.
inline std::optional<char> ReadByte(int fd, int timeout_ms) {
  pollfd ready{fd, POLLIN, 0};
  int polled;
  while ((polled = ::poll(&ready, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  if (polled <= 0) return std::nullopt;
  char message;
  if (::read(fd, &message, 1) != 1) return std::nullopt;
  return message;
}

inline std::optional<char> ReceiveFromParent(int timeout_ms = kChildTimeoutMs) {
  return ReadByte(STDIN_FILENO, timeout_ms);
}

// Parent side: a child of this binary in `role`, with stdin and stdout as
// pipes to the test and this process's environment (NORVANE_ROOT included).
class TestChild {
 public:
  TestChild(std::string_view role, const std::vector<std::string>& args) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0) return;
    if (::pipe2(from_child, O_CLOEXEC) != 0) {
      ::close(to_child[0]);
      ::close(to_child[1]);
      return;
    }
    std::string self = SelfPath();
    std::vector<std::string> argv_text{self};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string role_entry = std::string(kChildRoleVariable) + "=" + std::string(role);
    std::vector<char*> envp{role_entry.data()};
    for (char** entry = environ; *entry; ++entry) {
      if (std::string_view(*entry).starts_with(std::string(kChildRoleVariable) + "=")) continue;
      envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    if (::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_child_ = to_child[1];
    from_child_ = from_child[0];
  }

  ~TestChild() {
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
    if (pid_ > 0 && !exit_code_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  bool Send(char message) { return ::write(to_child_, &message, 1) == 1; }
  std::optional<char> Receive(int timeout_ms = kChildTimeoutMs) { return ReadByte(from_child_, timeout_ms); }

  // The child's exit code once it has ended (-signal if a signal ended it);
  // nullopt if it still runs after `timeout_ms`.
  std::optional<int> Wait(int timeout_ms = kChildTimeoutMs) {
    if (exit_code_) return exit_code_;
    for (int waited_ms = 0;; waited_ms += 10) {
      int status = 0;
      pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
      if (reaped == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return exit_code_;
      }
      if (reaped < 0 || waited_ms >= timeout_ms) return std::nullopt;
      ::usleep(10'000);
    }
  }

  // Kills the child and waits until it is gone.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::optional<int> exit_code_;
};

}  // namespace platform::testing
