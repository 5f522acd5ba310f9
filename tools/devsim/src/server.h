// Server: the simulator's event loop over its listeners.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "listener.h"
#include "platform/base/unique_fd.h"

namespace devsim {

class Server {
 public:
  // `stop_fd` ends Run when it becomes readable (see StopSignal).
  explicit Server(int stop_fd);

  void Add(std::unique_ptr<Listener> listener) { listeners_.push_back(std::move(listener)); }
  const std::vector<std::unique_ptr<Listener>>& listeners() const { return listeners_; }

  // Run serves the listeners, one ready listener at a time, until the stop
  // descriptor is readable or RequestStop was called. False with `error`
  // set when waiting itself fails.
  bool Run(std::string& error);

  // RequestStop ends Run once the work in hand is done (--once: after the
  // first job). Any thread may call it: it wakes Run's wait.
  void RequestStop();

 private:
  int stop_fd_;
  platform::UniqueFd wake_;  // an eventfd, readable once a stop is requested
  std::atomic<bool> stop_requested_ = false;
  std::vector<std::unique_ptr<Listener>> listeners_;
};

}  // namespace devsim
