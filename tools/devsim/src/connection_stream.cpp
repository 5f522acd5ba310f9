// ConnectionStream on poll and, for TLS, OpenSSL's SSL_read and SSL_write.
#include "connection_stream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace devsim {
namespace {

void AddressText(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  ip = text;
}

}  // namespace

bool ConnectionStream::Wait(short events) const {
  pollfd watch[2] = {{fd_, events, 0}, {stop_fd_, POLLIN, 0}};
  if (::poll(watch, 2, static_cast<int>(idle_.count())) <= 0) return false;
  return watch[1].revents == 0;
}

bool ConnectionStream::is_readable() const { return (ssl_ && SSL_pending(ssl_) > 0) || Wait(POLLIN); }

bool ConnectionStream::is_writable() const { return !abandoned_ && Wait(POLLOUT); }

ssize_t ConnectionStream::read(char* buffer, size_t size) {
  if (received_.size() >= max_request_bytes_) return -1;
  size = std::min(size, max_request_bytes_ - received_.size());
  if (!is_readable()) return -1;
  const ssize_t n = ssl_ ? SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)))
                         : ::recv(fd_, buffer, size, 0);
  if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
  return n > 0 ? n : (n == 0 ? 0 : -1);
}

ssize_t ConnectionStream::write(const char* buffer, size_t size) {
  if (abandoned_) return -1;
  if (limited_) {
    if (write_allowance_ == 0) {
      // The answer breaks off here: the client sees the connection end.
      ::shutdown(fd_, SHUT_RDWR);
      abandoned_ = true;
      return -1;
    }
    size = std::min(size, write_allowance_);
  }
  if (!is_writable()) return -1;
  const ssize_t n = ssl_ ? SSL_write(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)))
                         : ::send(fd_, buffer, size, MSG_NOSIGNAL);
  if (n <= 0) return -1;
  if (limited_) write_allowance_ -= static_cast<std::size_t>(n);
  return n;
}

bool ConnectionStream::ReadBody(std::size_t length, std::string& body) {
  body.clear();
  char chunk[16 * 1024];
  while (body.size() < length) {
    const ssize_t n = read(chunk, std::min(sizeof chunk, length - body.size()));
    if (n <= 0) return false;
    body.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

void ConnectionStream::CloseAfter(std::size_t bytes) {
  limited_ = true;
  write_allowance_ = bytes;
}

bool ConnectionStream::WaitForPeerToGo(std::chrono::milliseconds limit) const {
  pollfd watch[2] = {{fd_, POLLIN | POLLRDHUP, 0}, {stop_fd_, POLLIN, 0}};
  const auto wait = std::min(limit, idle_);
  if (::poll(watch, 2, static_cast<int>(wait.count())) <= 0) return false;
  if (watch[1].revents) return true;
  char scrap[256];
  return ::recv(fd_, scrap, sizeof scrap, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressText(address, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressText(address, ip, port);
}

}  // namespace devsim
