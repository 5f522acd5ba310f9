// LoopbackTcpListener: a TCP service's listening socket on 127.0.0.1 only.
// Connections are served one after another, in the order they arrive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "listener.h"

namespace devsim {

class LoopbackTcpListener final : public Listener {
 public:
  // Open binds 127.0.0.1:`port` (0: the system chooses) and listens. nullptr
  // with `error` set when the port cannot be had.
  static std::unique_ptr<LoopbackTcpListener> Open(std::string_view service_name, std::uint16_t port,
                                                   std::unique_ptr<ConnectionHandler> handler, std::string& error);

  std::string_view service_name() const override { return service_name_; }
  int fd() const override { return socket_.get(); }
  std::uint16_t port() const override { return port_; }

  // Accepts one connection and serves it; a connection that went away
  // before it could be accepted is no work.
  void OnReadable(int stop_fd) override;

 private:
  LoopbackTcpListener(std::string_view service_name, platform::UniqueFd socket, std::uint16_t port,
                      std::unique_ptr<ConnectionHandler> handler)
      : service_name_(service_name), socket_(std::move(socket)), port_(port), handler_(std::move(handler)) {}

  std::string service_name_;
  platform::UniqueFd socket_;
  std::uint16_t port_;
  std::unique_ptr<ConnectionHandler> handler_;
};

}  // namespace devsim
