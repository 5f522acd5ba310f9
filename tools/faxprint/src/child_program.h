// A program faxprint starts (its own spooler side, the device simulator):
// from an argument vector, never through a shell, with extra environment
// variables; ended (killed if need be) when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/unique_fd.h"

namespace faxprint {

class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram();
  ChildProgram(ChildProgram&& other) noexcept;
  ChildProgram& operator=(ChildProgram&&) = delete;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Start runs argv[0] (a path) with `argv`, this process's environment plus
  // `environment` ("NAME=value", replacing a variable of the name), and
  // standard output to /dev/null when `quiet`. False with `error` set. The
  // child is watched through its pidfd, so every wait for it ends the
  // moment it does, without polling. `passed` (when not -1) is open in the
  // child as descriptor kPassedFd; `output` (when not -1 and not `quiet`)
  // is the child's standard output.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment, bool quiet,
             std::string& error, int passed = -1, int output = -1);
  static constexpr int kPassedFd = 3;

  // How a child ended.
  struct Ending {
    bool exited = false;  // by exit: `code` is its exit code; else `code` is the signal that killed it
    int code = 0;
    // "ended with exit code 3", "was killed by SIGKILL".
    std::string Describe() const;
  };
  // Wait reaps the child and answers its exit code; nullopt when it died of
  // a signal, or still ran after `limit` (then it is killed).
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // WaitForEnd reaps the child and answers how it ended; nullopt when it
  // still ran after `limit` (then it is killed).
  std::optional<Ending> WaitForEnd(std::chrono::milliseconds limit);
  // Running tells whether the child still runs (without reaping it).
  bool Running() const;
  // ExitFd is readable (POLLIN) once the child has ended: for a wait on the
  // child and something else at once. -1 when no child runs.
  int ExitFd() const { return pidfd_.get(); }
  // Stop ends the child: SIGTERM, and SIGKILL when that is not enough.
  void Stop();
  // Terminate sends the child SIGTERM and does not wait: for a child that
  // ends in its own time on it (the spooler side cancels its job).
  void Terminate() const;
  // End says how the child ended, without reaping it; nullopt while it runs.
  std::optional<Ending> End() const;

 private:
  // Waits until the child ends or `limit` passes; true when it ended.
  bool WaitForExit(std::chrono::milliseconds limit) const;

  pid_t pid_ = -1;
  platform::UniqueFd pidfd_;
};

}  // namespace faxprint
