// ReceiveUntilClosed: a poll over the connection and the stop descriptor,
// then a read into the stream's buffer, until the peer's end of stream.
//
// NB: the buffer never grows past max_bytes. Once it holds max_bytes, one
// more byte is asked for in a probe of its own: none means the peer closed
// right at the limit, one means the stream is too large.
#include "bounded_receive.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devsim {
namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

enum class Readiness { kReadable, kIdle, kStopped, kFailed };

Readiness WaitForBytes(int fd, int stop_fd, std::uint32_t idle_timeout_ms, int& error_code) {
  pollfd watch[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  const nfds_t count = stop_fd >= 0 ? 2 : 1;
  for (;;) {
    const int ready = ::poll(watch, count, static_cast<int>(idle_timeout_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      error_code = errno;
      return Readiness::kFailed;
    }
    if (ready == 0) return Readiness::kIdle;
    // Bytes that have arrived are taken before a stop is: a job cut short
    // by the stop keeps all that the sender got to send. POLLHUP and
    // POLLERR come with a read that says what happened.
    if (watch[0].revents != 0) return Readiness::kReadable;
    return Readiness::kStopped;
  }
}

// The buffer's next room: doubling, as a vector would, but never past the limit.
void MakeRoom(std::vector<std::uint8_t>& bytes, std::size_t wanted, std::size_t max_bytes) {
  if (wanted <= bytes.capacity()) return;
  bytes.reserve(std::min(max_bytes, std::max(wanted, bytes.capacity() * 2)));
}

}  // namespace

Received ReceiveUntilClosed(int fd, const ReceiveLimits& limits, int stop_fd) {
  Received received;
  auto& bytes = received.bytes;
  for (;;) {
    switch (WaitForBytes(fd, stop_fd, limits.idle_timeout_ms, received.error_code)) {
      case Readiness::kReadable: break;
      case Readiness::kIdle: received.end = ReceiveEnd::kIdle; return received;
      case Readiness::kStopped: received.end = ReceiveEnd::kStopped; return received;
      case Readiness::kFailed: received.end = ReceiveEnd::kFailed; return received;
    }

    ssize_t n = 0;
    if (bytes.size() == limits.max_bytes) {
      std::uint8_t probe = 0;
      n = ::recv(fd, &probe, 1, 0);
      if (n > 0) {
        received.end = ReceiveEnd::kTooLarge;
        return received;
      }
    } else {
      const std::size_t start = bytes.size();
      const std::size_t chunk = std::min(kReadChunkBytes, limits.max_bytes - start);
      MakeRoom(bytes, start + chunk, limits.max_bytes);
      bytes.resize(start + chunk);
      n = ::recv(fd, bytes.data() + start, chunk, 0);
      bytes.resize(start + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    if (n == 0) {
      received.end = ReceiveEnd::kPeerClosed;
      return received;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      received.error_code = errno;
      received.end = ReceiveEnd::kFailed;
      return received;
    }
  }
}

std::string DescribeReceiveEnd(const Received& received, const ReceiveLimits& limits) {
  switch (received.end) {
    case ReceiveEnd::kPeerClosed: return "";
    case ReceiveEnd::kTooLarge:
      return "the sender sent more than " + std::to_string(limits.max_bytes) + " bytes";
    case ReceiveEnd::kIdle:
      return "the sender sent nothing for " + std::to_string(limits.idle_timeout_ms) + " ms and did not close";
    case ReceiveEnd::kStopped: return "the simulator was stopped before the sender closed";
    case ReceiveEnd::kFailed: return std::string("the connection failed: ") + std::strerror(received.error_code);
  }
  return "the connection ended";
}

}  // namespace devsim
