// A port of 127.0.0.1 where a connection is refused, for the tests of what a
// client does when no device listens.
#pragma once

#include <cstdint>

namespace platform::testing {

// The port is bound and held, never listened on, for the object's life. A
// port merely closed again could be taken by another test's server running
// at the same time, or become a client's own ephemeral port, and a loopback
// connection to its own port succeeds.
class RefusedLoopbackPort {
 public:
  RefusedLoopbackPort();
  ~RefusedLoopbackPort();
  RefusedLoopbackPort(const RefusedLoopbackPort&) = delete;
  RefusedLoopbackPort& operator=(const RefusedLoopbackPort&) = delete;

  // 0 when no port could be had.
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace platform::testing
