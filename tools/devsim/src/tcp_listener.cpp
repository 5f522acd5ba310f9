// LoopbackTcpListener: bind, listen and accept on 127.0.0.1.
#include "tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace devsim {
namespace {

using platform::UniqueFd;

// Connections not yet accepted wait in the kernel's queue.
constexpr int kBacklog = 16;

}  // namespace

std::unique_ptr<LoopbackTcpListener> LoopbackTcpListener::Open(std::string_view service_name, std::uint16_t port,
                                                               std::unique_ptr<ConnectionHandler> handler,
                                                               std::string& error, std::size_t max_connections) {
  const std::string where = std::string(service_name) + " on 127.0.0.1:" + std::to_string(port);
  auto fail = [&](std::string_view what) {
    error = "cannot " + std::string(what) + " the " + where + ": " + std::strerror(errno);
    return nullptr;
  };
  if (!handler || max_connections == 0) {
    error = "the " + std::string(service_name) + " has no handler";
    return nullptr;
  }
  // Non-blocking, so that a connection the peer dropped between poll and
  // accept leaves accept with EAGAIN instead of a hang.
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return fail("open a socket for");
  const int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return fail("set up");

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail("bind");
  if (::listen(socket.get(), kBacklog) != 0) return fail("listen on");

  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail("name");
  return std::unique_ptr<LoopbackTcpListener>(
      new LoopbackTcpListener(service_name, std::move(socket), ntohs(address.sin_port), std::move(handler),
                              max_connections));
}

LoopbackTcpListener::~LoopbackTcpListener() {
  for (auto& worker : workers_) worker.thread.join();
}

std::size_t LoopbackTcpListener::ReapWorkers() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->done) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  return workers_.size();
}

void LoopbackTcpListener::OnReadable(int stop_fd) {
  // The connection itself blocks: its waits are bounded by poll, not by
  // non-blocking reads.
  UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection) return;
  if (ReapWorkers() >= max_connections_) {
    handler_->Refuse(connection, max_connections_);
    return;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  ConnectionHandler* handler = handler_.get();
  std::thread thread([handler, done, stop_fd, connection = std::move(connection)]() mutable {
    handler->Serve(std::move(connection), stop_fd);
    *done = true;
  });
  workers_.push_back(Worker{std::move(thread), std::move(done)});
}

}  // namespace devsim
