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

enum class Readiness { kReadable, kIdle, kTooLong, kStopped, kFailed };

using Clock = std::chrono::steady_clock;

// Waits the idle time-out, or what is left of the job's time when that is
// shorter.
Readiness WaitForBytes(int fd, int stop_fd, std::uint32_t idle_timeout_ms,
                       std::optional<Clock::time_point> deadline, int& error_code) {
  pollfd watch[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  const nfds_t count = stop_fd >= 0 ? 2 : 1;
  for (;;) {
    std::int64_t wait_ms = idle_timeout_ms;
    bool job_ends_first = false;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Readiness::kTooLong;
      job_ends_first = left < wait_ms;
      wait_ms = std::min<std::int64_t>(wait_ms, left);
    }
    const int ready = ::poll(watch, count, static_cast<int>(wait_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      error_code = errno;
      return Readiness::kFailed;
    }
    if (ready == 0) return job_ends_first ? Readiness::kTooLong : Readiness::kIdle;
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

std::optional<Clock::time_point> JobDeadline(const ReceiveLimits& limits, Clock::time_point started) {
  if (limits.job_timeout_ms == 0) return std::nullopt;
  return started + std::chrono::milliseconds(limits.job_timeout_ms);
}

Received ReceiveUntilClosed(int fd, const ReceiveLimits& limits, int stop_fd, Clock::time_point started) {
  Received received;
  received.started = started;
  auto& bytes = received.bytes;
  const auto deadline = JobDeadline(limits, started);
  for (;;) {
    switch (WaitForBytes(fd, stop_fd, limits.idle_timeout_ms, deadline, received.error_code)) {
      case Readiness::kReadable: break;
      case Readiness::kIdle: received.end = ReceiveEnd::kIdle; return received;
      case Readiness::kTooLong: received.end = ReceiveEnd::kTooLong; return received;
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
    case ReceiveEnd::kTooLong:
      return "the sender had not sent the whole job after " + std::to_string(limits.job_timeout_ms) + " ms";
    case ReceiveEnd::kStopped: return "the simulator was stopped before the sender closed";
    case ReceiveEnd::kFailed: return std::string("the connection failed: ") + std::strerror(received.error_code);
  }
  return "the connection ended";
}

}  // namespace devsim
