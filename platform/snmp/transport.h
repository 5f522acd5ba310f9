// Transport: a WinSNMP session's UDP socket and the thread that receives and
// retransmits for it.
//
// Each request sent stays outstanding until its answer arrives or its last
// transmission's time-out passes; either way it becomes an arrival, which
// the session's owner takes with Take(), and `notify` is called (from the
// thread, with no lock held) so that the owner learns of it. A datagram that
// is not the answer of an outstanding request is dropped (winsnmp.h,
// "Matching"). Time here is real time: retransmissions go to a peer that
// knows no test clock.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/snmp/snmp_message.h"

namespace platform::snmp::internal {

// The WinSNMP handles that travel with a request and come back with its
// arrival.
struct RequestHandles {
  std::uintptr_t source = 0;       // the manager's entity
  std::uintptr_t destination = 0;  // the agent's entity
  std::uintptr_t context = 0;
};

struct Request {
  sockaddr_in agent{};
  Message message;              // version, community and the PDU as sent
  std::uint32_t timeout_cs = 1;  // each transmission's wait, hundredths of a second
  std::uint32_t retries = 0;    // transmissions after the first
  RequestHandles handles;
};

struct Arrival {
  bool timed_out = false;
  Pdu pdu;  // the answer's; for a time-out the request's own
  RequestHandles handles;
};

class Transport {
 public:
  // Opens the socket and starts the thread; null when either fails.
  static std::unique_ptr<Transport> Open(std::function<void()> notify);
  // Stops the thread and closes the socket; outstanding requests and
  // arrivals not taken are dropped.
  ~Transport();

  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  enum class SendResult { kSent, kTooBig, kUndeliverable };
  // Encodes and sends the request's first transmission and keeps it
  // outstanding. kTooBig when it does not encode into one datagram.
  SendResult Send(Request request);

  // The oldest arrival, if any.
  std::optional<Arrival> Take();

 private:
  struct Outstanding {
    Request request;
    std::vector<std::uint8_t> datagram;
    std::uint32_t retries_left;
    std::chrono::steady_clock::time_point deadline;
  };

  Transport(int socket, int wake, std::function<void()> notify);
  void Run();
  // Both return how many arrivals they added; called with mutex_ held.
  std::size_t TakeDatagram(std::span<const std::uint8_t> datagram, const sockaddr_in& from);
  std::size_t PassDeadlines(std::chrono::steady_clock::time_point now);
  void Transmit(const Outstanding& outstanding);
  std::optional<std::chrono::steady_clock::time_point> NextDeadline();

  const int socket_;
  const int wake_;
  const std::function<void()> notify_;
  std::mutex mutex_;
  std::list<Outstanding> outstanding_;
  std::deque<Arrival> arrivals_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform::snmp::internal
