// StopSignal: SIGTERM and SIGINT as a descriptor that becomes readable, so
// that every wait of the simulator (for a connection, for a job's next
// bytes) can watch for the end in the same poll.
#pragma once

#include <optional>
#include <string>

#include "platform/base/unique_fd.h"

namespace devsim {

class StopSignal {
 public:
  // Install blocks SIGTERM and SIGINT for the process (the simulator runs
  // on one thread) and opens the descriptor that receives them. Call it
  // before any other thread exists. nullopt with `error` set on failure.
  static std::optional<StopSignal> Install(std::string& error);

  // Readable (level-triggered) from the first stop signal on; nobody reads
  // it, so every wait sees it.
  int fd() const { return fd_.get(); }

 private:
  explicit StopSignal(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
};

// IsStopRequested tells without waiting whether `stop_fd` is readable.
bool IsStopRequested(int stop_fd);

}  // namespace devsim
