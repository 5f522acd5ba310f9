#include "spooler_tcp_connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <string>

#include "errno_map.h"
#include "platform/base/unicode.h"

namespace platform::internal::spooler {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`; 1 ready, 0 timed out, -1 failed.
int WaitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) return 0;
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    return ready < 0 ? -1 : (ready == 0 ? 0 : 1);
  }
}

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

DWORD ConnectOne(const addrinfo& address, std::chrono::milliseconds timeout, UniqueFd* out) {
  UniqueFd fd(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!fd) return Win32ErrorFromErrno(errno);
  if (::connect(fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return Win32ErrorFromErrno(errno);
    int ready = WaitFor(fd.get(), POLLOUT, Clock::now() + timeout);
    if (ready == 0) return ERROR_TIMEOUT;
    if (ready < 0) return Win32ErrorFromErrno(errno);
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Win32ErrorFromErrno(errno);
    if (error != 0) return Win32ErrorFromErrno(error);
  }
  *out = std::move(fd);
  return ERROR_SUCCESS;
}

}  // namespace

DWORD ConnectToHost(std::u16string_view host, DWORD port, std::chrono::milliseconds timeout, UniqueFd* socket) {
  auto name = Utf16ToUtf8Strict(host);
  if (!name || name->empty() || name->find('\0') != std::string::npos) return ERROR_BAD_NET_NAME;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name->c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    return ERROR_BAD_NET_NAME;
  }
  std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
  DWORD last = ERROR_BAD_NET_NAME;
  for (const addrinfo* address = found; address; address = address->ai_next) {
    last = ConnectOne(*address, timeout, socket);
    if (last == ERROR_SUCCESS) break;
  }
  return last;
}

DWORD SendAll(int socket, std::span<const BYTE> bytes, std::chrono::milliseconds timeout) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int ready = WaitFor(socket, POLLOUT, Clock::now() + timeout);
      if (ready == 0) return ERROR_TIMEOUT;
      if (ready < 0) return Win32ErrorFromErrno(errno);
      continue;
    }
    return sent < 0 ? Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

DWORD CloseGracefully(UniqueFd socket, std::chrono::milliseconds timeout) {
  if (::shutdown(socket.get(), SHUT_WR) != 0) return Win32ErrorFromErrno(errno);
  auto deadline = Clock::now() + timeout;
  BYTE discard[4096];
  while (WaitFor(socket.get(), POLLIN, deadline) == 1) {
    ssize_t got = ::recv(socket.get(), discard, sizeof(discard), 0);
    if (got == 0) return ERROR_SUCCESS;  // the peer closed: everything arrived
    if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Win32ErrorFromErrno(errno);
  }
  return ERROR_SUCCESS;
}

}  // namespace platform::internal::spooler
