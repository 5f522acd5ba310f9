// Agents of the tests on 127.0.0.0/8 for what a real agent will not do:
// stay silent, answer late, answer with another request id, send a datagram
// that is no message, walk on forever. Each runs a thread of its own that
// ends when the object goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

#include "platform/base/unique_fd.h"
#include "platform/snmp/snmp_message.h"

namespace platform::snmp::testing {

using Bytes = std::vector<std::uint8_t>;

// How long a test waits for the agent to hear from the client at most, so
// that every test stops by itself even when the code under test misbehaves.
// No test measures it.
inline constexpr std::chrono::seconds kAgentWaitLimit{60};

class ScriptedAgent {
 public:
  // Runs on the agent's thread for each datagram that comes: the datagram
  // decoded (nullopt when it is no message) and its bytes; answers with the
  // datagrams to send back to its sender, in order (none: silence).
  using Script = std::function<std::vector<Bytes>(const std::optional<Message>& request, std::span<const std::uint8_t>)>;

  explicit ScriptedAgent(Script script, const char* address = "127.0.0.1");
  ~ScriptedAgent();
  ScriptedAgent(const ScriptedAgent&) = delete;
  ScriptedAgent& operator=(const ScriptedAgent&) = delete;

  std::uint16_t port() const { return port_; }

  // The requests that decoded, in the order they came.
  std::vector<Message> Requests();
  // Waits until `count` datagrams have come (decoded or not); false when
  // they did not within kAgentWaitLimit.
  bool WaitForDatagrams(std::size_t count);
  // The sender of the last datagram that came.
  sockaddr_in LastSender();
  // Sends a datagram to the sender of the last datagram that came.
  void SendToLastSender(std::span<const std::uint8_t> datagram);

 private:
  void Serve();

  Script script_;
  UniqueFd socket_;
  UniqueFd stop_;  // an eventfd, readable once the object goes
  std::uint16_t port_ = 0;
  std::mutex lock_;
  std::condition_variable came_;
  std::size_t datagrams_ = 0;
  std::vector<Message> requests_;
  sockaddr_in last_sender_{};
  std::thread thread_;
};

// The answer to `request`: a RESPONSE of its version, community and request
// id with the given bindings, error status and index.
Bytes AnswerTo(const Message& request, std::vector<VarBind> bindings, std::int32_t error_status = 0,
               std::int32_t error_index = 0);

// The request's own bindings with `value` in each: what most scripts answer.
std::vector<VarBind> EachWith(const Message& request, const Value& value);

}  // namespace platform::snmp::testing
