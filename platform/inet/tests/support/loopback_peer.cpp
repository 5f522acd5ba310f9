// The loopback peers: plain sockets and poll, nothing of the client's code.
#include "loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform::inet::testing {
namespace {

using std::chrono::milliseconds;

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The length of the request in `bytes` once its head and its Content-Length
// body are all there; nullopt while more must come.
std::optional<std::size_t> CompleteRequestLength(const std::string& bytes) {
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return std::nullopt;
  std::size_t body = 0;
  const std::string head = bytes.substr(0, head_end);
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    if (strncasecmp(head.c_str() + at + 2, "Content-Length:", 15) == 0) body = std::strtoul(head.c_str() + at + 17, nullptr, 10);
  }
  const std::size_t total = head_end + 4 + body;
  if (bytes.size() < total) return std::nullopt;
  return total;
}

}  // namespace

UniqueFd ListenOnLoopback(int backlog, std::uint16_t& port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), backlog) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
  }
  port = ntohs(address.sin_port);
  return fd;
}

FullListener::FullListener() {
  listener_ = ListenOnLoopback(0, port_);
  // Connect until one attempt stays pending: the queue is then full and
  // the kernel drops every further connection request.
  for (auto& filler : fillers_) {
    filler = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in address = LoopbackAddress(port_);
    ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    pollfd watch{filler.get(), POLLOUT, 0};
    if (::poll(&watch, 1, 200) == 0) return;
  }
  throw std::runtime_error("the listener's queue does not fill");
}

ScriptedServer::ScriptedServer(PeerScript script) : script_(std::move(script)) {
  listener_ = ListenOnLoopback(4, port_);
  stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(stop_.get(), &one, sizeof one);
  thread_.join();
}

std::optional<std::string> ScriptedServer::WaitForRequest() {
  std::unique_lock hold(lock_);
  request_came_.wait_for(hold, kPeerWaitLimit, [this] { return request_.has_value(); });
  return request_;
}

bool ScriptedServer::ClientGone(int fd, milliseconds limit) {
  pollfd watch[2] = {{fd, POLLIN | POLLRDHUP, 0}, {stop_.get(), POLLIN, 0}};
  if (::poll(watch, 2, static_cast<int>(limit.count())) <= 0) return false;
  if (watch[1].revents) return true;
  char scrap[4096];
  return ::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) <= 0;
}

void ScriptedServer::Serve() {
  pollfd watch[2] = {{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
  if (::poll(watch, 2, static_cast<int>(milliseconds(kPeerWaitLimit).count())) <= 0 || watch[1].revents) return;
  UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (connection) ServeConnection(connection.get());
}

void ScriptedServer::ServeConnection(int fd) {
  using Mode = PeerScript::Mode;
  std::string bytes;
  while (!CompleteRequestLength(bytes)) {
    pollfd watch[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(watch, 2, static_cast<int>(milliseconds(kPeerWaitLimit).count())) <= 0 || watch[1].revents) return;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard hold(lock_);
    request_ = bytes;
  }
  request_came_.notify_all();

  if (script_.mode == Mode::kSilent) {
    ClientGone(fd, kPeerWaitLimit);
    return;
  }
  if (::send(fd, script_.answer.data(), script_.answer.size(), MSG_NOSIGNAL) < 0) return;
  if (script_.mode == Mode::kAnswer) return;
  const auto limit = std::chrono::steady_clock::now() + kPeerWaitLimit;
  if (script_.mode == Mode::kDrip) {
    while (std::chrono::steady_clock::now() < limit && !ClientGone(fd, script_.interval)) {
      if (::send(fd, "x", 1, MSG_NOSIGNAL) < 0) return;
    }
    return;
  }
  // Flood: whenever the client has room, until it goes away.
  const std::string filler(64 * 1024, 'x');
  while (std::chrono::steady_clock::now() < limit) {
    pollfd watch[2] = {{fd, POLLOUT | POLLRDHUP, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(watch, 2, 1000) < 0 || watch[1].revents || (watch[0].revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
    if (watch[0].revents & POLLOUT) {
      if (::send(fd, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) return;
    }
  }
}

}  // namespace platform::inet::testing
