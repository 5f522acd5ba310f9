// The session's UDP socket, its receive and retransmit thread.
#include "transport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::snmp::internal {
namespace {

// A datagram longer than the largest IPv4 UDP payload is cut; the buffer
// holds one byte more, so a cut one shows (MSG_TRUNC) and is dropped.
constexpr std::size_t kReceiveBuffer = kMaxDatagramBytes + 1;

std::chrono::milliseconds TimeoutOf(std::uint32_t timeout_cs) {
  return std::chrono::milliseconds(std::uint64_t{std::max<std::uint32_t>(timeout_cs, 1)} * 10);
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

std::unique_ptr<Transport> Transport::Open(std::function<void()> notify) {
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return nullptr;
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(socket);
    return nullptr;
  }
  // The manager's own port: any free one, on every address, as a client's is.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    ::close(wake);
    ::close(socket);
    return nullptr;
  }
  std::unique_ptr<Transport> transport(new Transport(socket, wake, std::move(notify)));
  try {
    transport->thread_ = std::thread([raw = transport.get()] { raw->Run(); });
  } catch (...) {
    return nullptr;  // the destructor closes both descriptors
  }
  return transport;
}

Transport::Transport(int socket, int wake, std::function<void()> notify)
    : socket_(socket), wake_(wake), notify_(std::move(notify)) {}

Transport::~Transport() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof(one));
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  ::close(socket_);
}

Transport::SendResult Transport::Send(Request request) {
  auto datagram = EncodeMessage(request.message);
  if (!datagram) return SendResult::kTooBig;
  Outstanding outstanding{std::move(request), std::move(*datagram), 0, {}};
  outstanding.retries_left = outstanding.request.retries;
  outstanding.deadline = std::chrono::steady_clock::now() + TimeoutOf(outstanding.request.timeout_cs);
  {
    // NB: sent under the lock, and outstanding before the lock goes: an
    // agent on this machine may answer before sendto returns, and the
    // thread must then find what the answer belongs to. A non-blocking
    // UDP send holds the lock only briefly.
    std::lock_guard lock(mutex_);
    const auto sent = ::sendto(socket_, outstanding.datagram.data(), outstanding.datagram.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&outstanding.request.agent),
                               sizeof(outstanding.request.agent));
    if (sent != static_cast<ssize_t>(outstanding.datagram.size())) return SendResult::kUndeliverable;
    outstanding_.push_back(std::move(outstanding));
  }
  // The thread learns of the new deadline.
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof(one));
  return SendResult::kSent;
}

std::optional<Arrival> Transport::Take() {
  std::lock_guard lock(mutex_);
  if (arrivals_.empty()) return std::nullopt;
  Arrival arrival = std::move(arrivals_.front());
  arrivals_.pop_front();
  return arrival;
}

void Transport::Transmit(const Outstanding& outstanding) {
  // A retransmission that cannot be sent is as lost as one the network
  // dropped: the time-out still runs.
  (void)::sendto(socket_, outstanding.datagram.data(), outstanding.datagram.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&outstanding.request.agent), sizeof(outstanding.request.agent));
}

std::optional<std::chrono::steady_clock::time_point> Transport::NextDeadline() {
  std::optional<std::chrono::steady_clock::time_point> next;
  for (const Outstanding& outstanding : outstanding_) {
    if (!next || outstanding.deadline < *next) next = outstanding.deadline;
  }
  return next;
}

std::size_t Transport::TakeDatagram(std::span<const std::uint8_t> datagram, const sockaddr_in& from) {
  auto message = DecodeMessage(datagram);
  if (!message || message->pdu.type != kPduResponse) return 0;
  auto match = std::find_if(outstanding_.begin(), outstanding_.end(), [&](const Outstanding& outstanding) {
    const Request& request = outstanding.request;
    return SameAddress(request.agent, from) && request.message.version == message->version &&
           request.message.community == message->community &&
           request.message.pdu.request_id == message->pdu.request_id;
  });
  if (match == outstanding_.end()) return 0;
  arrivals_.push_back(Arrival{false, std::move(message->pdu), match->request.handles});
  outstanding_.erase(match);
  return 1;
}

std::size_t Transport::PassDeadlines(std::chrono::steady_clock::time_point now) {
  std::size_t added = 0;
  for (auto it = outstanding_.begin(); it != outstanding_.end();) {
    if (it->deadline > now) {
      ++it;
    } else if (it->retries_left > 0) {
      --it->retries_left;
      it->deadline = now + TimeoutOf(it->request.timeout_cs);
      Transmit(*it);
      ++it;
    } else {
      arrivals_.push_back(Arrival{true, it->request.message.pdu, it->request.handles});
      it = outstanding_.erase(it);
      ++added;
    }
  }
  return added;
}

void Transport::Run() {
  std::vector<std::uint8_t> buffer(kReceiveBuffer);
  for (;;) {
    int timeout_ms = -1;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (auto next = NextDeadline()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
        timeout_ms = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 60'000));
      }
    }
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      (void)!::read(wake_, &count, sizeof(count));
    }

    std::size_t added = 0;
    for (;;) {
      sockaddr_in from{};
      socklen_t from_size = sizeof(from);
      const auto received = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &from_size);
      if (received < 0) break;  // EAGAIN: nothing more waiting
      if (static_cast<std::size_t>(received) > kMaxDatagramBytes || from_size != sizeof(from) ||
          from.sin_family != AF_INET) {
        continue;
      }
      std::lock_guard lock(mutex_);
      added += TakeDatagram(std::span(buffer.data(), static_cast<std::size_t>(received)), from);
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      added += PassDeadlines(std::chrono::steady_clock::now());
    }
    // One notification an arrival: the owner takes one arrival for each.
    for (std::size_t i = 0; i < added; ++i) notify_();
  }
}

}  // namespace platform::snmp::internal
