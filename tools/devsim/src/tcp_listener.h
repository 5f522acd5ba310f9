// LoopbackTcpListener: a TCP service's listening socket on 127.0.0.1 only.
// Each connection is served on a thread of its own, up to a limit of
// connections at once, so that one slow sender holds no other one up; a
// connection past the limit is refused (its handler says so) and closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "listener.h"

namespace devsim {

class LoopbackTcpListener final : public Listener {
 public:
  // Open binds 127.0.0.1:`port` (0: the system chooses) and listens. nullptr
  // with `error` set when the port cannot be had.
  // The handler serves connections on several threads at once.
  static std::unique_ptr<LoopbackTcpListener> Open(std::string_view service_name, std::uint16_t port,
                                                   std::unique_ptr<ConnectionHandler> handler, std::string& error,
                                                   std::size_t max_connections = 1);
  // Waits for the connections still being served (each bounded by its
  // handler's time-outs and the stop descriptor).
  ~LoopbackTcpListener() override;

  std::string_view service_name() const override { return service_name_; }
  int fd() const override { return socket_.get(); }
  std::uint16_t port() const override { return port_; }

  // Accepts one connection and starts serving it; a connection that went
  // away before it could be accepted is no work.
  void OnReadable(int stop_fd) override;

 private:
  LoopbackTcpListener(std::string_view service_name, platform::UniqueFd socket, std::uint16_t port,
                      std::unique_ptr<ConnectionHandler> handler, std::size_t max_connections)
      : service_name_(service_name),
        socket_(std::move(socket)),
        port_(port),
        handler_(std::move(handler)),
        max_connections_(max_connections) {}

  // One connection being served, and whether its thread is done.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Joins the workers that are done; answers how many still serve.
  std::size_t ReapWorkers();

  std::string service_name_;
  platform::UniqueFd socket_;
  std::uint16_t port_;
  std::unique_ptr<ConnectionHandler> handler_;
  std::size_t max_connections_;
  std::list<Worker> workers_;  // touched only by the thread that runs OnReadable
};

}  // namespace devsim
