// Server::Run: poll over the stop descriptor and every listener.
#include "server.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "stop_signal.h"

namespace devsim {

bool Server::Run(std::string& error) {
  // Slot 0 is the stop descriptor, slot i + 1 listener i.
  std::vector<pollfd> watch(listeners_.size() + 1);
  watch[0] = {stop_fd_, POLLIN, 0};
  for (std::size_t i = 0; i < listeners_.size(); ++i) watch[i + 1] = {listeners_[i]->fd(), POLLIN, 0};

  while (!stop_requested_) {
    for (auto& slot : watch) slot.revents = 0;
    if (::poll(watch.data(), watch.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot wait for connections: ") + std::strerror(errno);
      return false;
    }
    if (watch[0].revents != 0) return true;
    // A stop that came while one listener was served leaves the others
    // unserved: their connections would only be dropped.
    for (std::size_t i = 0; i < listeners_.size() && !stop_requested_ && !IsStopRequested(stop_fd_); ++i) {
      if (watch[i + 1].revents != 0) listeners_[i]->OnReadable(stop_fd_);
    }
  }
  return true;
}

}  // namespace devsim
