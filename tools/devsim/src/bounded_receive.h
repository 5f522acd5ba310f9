// ReceiveUntilClosed: one connection's bytes, read until the peer closes,
// never more than a limit and never waiting longer than an idle time-out
// for the next bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

struct ReceiveLimits {
  std::size_t max_bytes = 0;
  std::uint32_t idle_timeout_ms = 0;  // between two reads, not for the whole connection
  // For the whole job, from its first wait to its last page decoded: a
  // sender that trickles a byte at a time cannot hold the port for longer.
  std::uint32_t job_timeout_ms = 0;  // 0: none
};

// How a receive ended. Only kPeerClosed delivers the whole stream.
enum class ReceiveEnd {
  kPeerClosed,  // the peer closed its side: `bytes` is all it sent
  kTooLarge,    // the peer sent more than max_bytes: `bytes` holds the first max_bytes
  kIdle,        // nothing arrived for idle_timeout_ms
  kTooLong,     // the peer had not closed job_timeout_ms after the receive began
  kStopped,     // the stop descriptor became readable
  kFailed,      // the connection failed (reset by the peer, a read error)
};

struct Received {
  std::vector<std::uint8_t> bytes;
  ReceiveEnd end = ReceiveEnd::kPeerClosed;
  int error_code = 0;  // errno for kFailed
  std::chrono::steady_clock::time_point started{};  // when the job's time began
};

// ReceiveUntilClosed reads `fd` (a connected stream socket) until the peer
// closes it or one of the limits ends the receive. While waiting it also
// watches `stop_fd` (-1: none); what has already arrived is still read
// before a stop ends the receive. Memory grows with what arrives, up to
// max_bytes. The job's time runs from `started`.
Received ReceiveUntilClosed(int fd, const ReceiveLimits& limits, int stop_fd,
                            std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());

// The instant a job that began at `started` has to be done by; nullopt
// without a job time-out.
std::optional<std::chrono::steady_clock::time_point> JobDeadline(const ReceiveLimits& limits,
                                                                 std::chrono::steady_clock::time_point started);

// "the sender sent more than 536870912 bytes" and the like; "" for kPeerClosed.
std::string DescribeReceiveEnd(const Received& received, const ReceiveLimits& limits);

}  // namespace devsim
