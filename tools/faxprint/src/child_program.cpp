// Starting, waiting for and ending a child program.
#include "child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace faxprint {
namespace {

// How often a bounded wait looks at the child.
constexpr std::chrono::milliseconds kPollInterval{10};

std::string VariableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ChildProgram::~ChildProgram() { Stop(); }

ChildProgram::ChildProgram(ChildProgram&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

bool ChildProgram::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         bool quiet, std::string& error) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    bool replaced = false;
    for (const auto& extra : environment) replaced = replaced || VariableName(extra) == VariableName(text);
    if (!replaced) variables.push_back(std::move(text));
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> args;
  std::vector<char*> envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int failed = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return false;
  }
  return true;
}

std::optional<int> ChildProgram::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0) {
      pid_ = -1;
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Stop();
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  pid_ = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

bool ChildProgram::Running() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void ChildProgram::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // A simulator ends at once on SIGTERM; one that does not within a second is killed.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace faxprint
