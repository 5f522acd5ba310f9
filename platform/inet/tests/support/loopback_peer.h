// Peers on 127.0.0.1 for the HTTP client's tests, each on a thread of its
// own that ends when the object goes: a scripted server that records the
// request and then answers, stays silent, drips or floods, and a listener
// whose accept queue is full, so that connecting to it never completes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/unique_fd.h"

namespace platform::inet::testing {

// How long a peer waits for the client at most, so that every test stops by
// itself even when the client under test misbehaves. No test measures it.
inline constexpr std::chrono::seconds kPeerWaitLimit{60};

struct PeerScript {
  enum class Mode {
    kAnswer,  // send `answer`, then close
    kSilent,  // send nothing; wait for the client to go away
    kDrip,    // send `answer`, then one filler byte every `interval` until the client goes away
    kFlood,   // send `answer`, then filler bytes as fast as the client takes them, until it goes away
  };
  Mode mode = Mode::kAnswer;
  std::string answer;
  std::chrono::milliseconds interval{20};
};

class ScriptedServer {
 public:
  explicit ScriptedServer(PeerScript script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  // The bytes of the first request as they came (head and Content-Length
  // body); nullopt when none came within kPeerWaitLimit.
  std::optional<std::string> WaitForRequest();

 private:
  void Serve();
  void ServeConnection(int fd);
  // Waits for the client to send or close, the stop, or `limit`; true when
  // the client has closed (or broke) its side.
  bool ClientGone(int fd, std::chrono::milliseconds limit);

  PeerScript script_;
  UniqueFd listener_;
  UniqueFd stop_;  // an eventfd, readable once the object goes
  std::uint16_t port_ = 0;
  std::mutex lock_;
  std::condition_variable request_came_;
  std::optional<std::string> request_;
  std::thread thread_;
};

// A listener that accepts nothing and whose accept queue is full: a
// connection attempt to it is neither refused nor completed.
class FullListener {
 public:
  FullListener();
  std::uint16_t port() const { return port_; }

 private:
  UniqueFd listener_;
  UniqueFd fillers_[4];
  std::uint16_t port_ = 0;
};

// Opens a listening TCP socket on 127.0.0.1 with an ephemeral port.
UniqueFd ListenOnLoopback(int backlog, std::uint16_t& port);

}  // namespace platform::inet::testing
