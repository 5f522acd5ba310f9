// Server::Run: poll over the stop descriptor and every listener.
#include "server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stop_signal.h"

namespace devsim {

Server::Server(int stop_fd) : stop_fd_(stop_fd), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Server::RequestStop() {
  stop_requested_ = true;
  const std::uint64_t one = 1;
  // The event only has to be readable: a write that finds it so already
  // has nothing more to do.
  if (wake_ && ::write(wake_.get(), &one, sizeof one) < 0) return;
}

bool Server::Run(std::string& error) {
  if (!wake_) {
    error = std::string("cannot make the stop event: ") + std::strerror(errno);
    return false;
  }
  // Slot 0 is the stop descriptor, slot 1 the stop event, slot i + 2 listener i.
  constexpr std::size_t kFirstListener = 2;
  std::vector<pollfd> watch(listeners_.size() + kFirstListener);
  watch[0] = {stop_fd_, POLLIN, 0};
  watch[1] = {wake_.get(), POLLIN, 0};
  for (std::size_t i = 0; i < listeners_.size(); ++i) watch[i + kFirstListener] = {listeners_[i]->fd(), POLLIN, 0};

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
      if (watch[i + kFirstListener].revents != 0) listeners_[i]->OnReadable(stop_fd_);
    }
  }
  return true;
}

}  // namespace devsim
