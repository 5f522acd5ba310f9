// The simulator's services, each behind a listener of its own.
//
// The event loop (Server) polls every listener's descriptor together with
// the stop descriptor and hands a ready one its turn. A TCP service is a
// LoopbackTcpListener with a ConnectionHandler (the raw job port today; the
// HTTP side joins the same way); a UDP service such as an SNMP responder is
// a Listener that reads a datagram when its turn comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/unique_fd.h"

namespace devsim {

class Listener {
 public:
  virtual ~Listener() = default;

  // "job port": how the simulator's messages name the service.
  virtual std::string_view service_name() const = 0;
  virtual int fd() const = 0;
  // The port it listens on (the one chosen when 0 was asked for).
  virtual std::uint16_t port() const = 0;

  // OnReadable serves what is ready on fd(). It may take a while (a whole
  // job), but it watches `stop_fd` in every wait and gives up when it
  // becomes readable.
  virtual void OnReadable(int stop_fd) = 0;
};

// One TCP service's answer to one accepted connection.
class ConnectionHandler {
 public:
  virtual ~ConnectionHandler() = default;

  // Serve handles `connection` to its end, watching `stop_fd` in every wait.
  // No exception leaves it: a connection's fault never ends the simulator.
  // It may run on several threads at once, one a connection.
  virtual void Serve(platform::UniqueFd connection, int stop_fd) noexcept = 0;

  // Refuse is told of a connection that arrived while `limit` others were
  // being served; it is closed when Refuse returns.
  virtual void Refuse(const platform::UniqueFd&, std::size_t /*limit*/) noexcept {}
};

}  // namespace devsim
