// StopSignal on signalfd: the blocked signals stay pending and the
// descriptor stays readable until someone reads it, which nobody does.
#include "stop_signal.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <cstring>

namespace devsim {

std::optional<StopSignal> StopSignal::Install(std::string& error) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
    error = std::string("cannot block the stop signals: ") + std::strerror(errno);
    return std::nullopt;
  }
  platform::UniqueFd fd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!fd) {
    error = std::string("cannot watch the stop signals: ") + std::strerror(errno);
    return std::nullopt;
  }
  return StopSignal(std::move(fd));
}

bool IsStopRequested(int stop_fd) {
  if (stop_fd < 0) return false;
  pollfd watch{stop_fd, POLLIN, 0};
  return ::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

}  // namespace devsim
