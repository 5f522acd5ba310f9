// Server: the simulator's event loop over its listeners.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "listener.h"

namespace devsim {

class Server {
 public:
  // `stop_fd` ends Run when it becomes readable (see StopSignal).
  explicit Server(int stop_fd) : stop_fd_(stop_fd) {}

  void Add(std::unique_ptr<Listener> listener) { listeners_.push_back(std::move(listener)); }
  const std::vector<std::unique_ptr<Listener>>& listeners() const { return listeners_; }

  // Run serves the listeners, one ready listener at a time, until the stop
  // descriptor is readable or RequestStop was called. False with `error`
  // set when waiting itself fails.
  bool Run(std::string& error);

  // RequestStop ends Run once the work in hand is done (--once: after the
  // first job).
  void RequestStop() { stop_requested_ = true; }

 private:
  int stop_fd_;
  bool stop_requested_ = false;
  std::vector<std::unique_ptr<Listener>> listeners_;
};

}  // namespace devsim
