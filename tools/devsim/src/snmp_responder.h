// SnmpResponder: the device's SNMP agent on a UDP port of 127.0.0.1, one
// datagram a turn of the event loop. The fixture is read again for every
// request, as the web side reads it, so a test may change the description
// while devsim runs. A datagram that is no request of the community is
// dropped without an answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listener.h"

namespace devsim {

class SnmpResponder final : public Listener {
 public:
  // Open binds 127.0.0.1:`port` (0: the system chooses). nullptr with
  // `error` set when the port cannot be had.
  static std::unique_ptr<SnmpResponder> Open(std::uint16_t port, std::optional<std::filesystem::path> fixture,
                                             std::FILE* log, std::string& error);

  std::string_view service_name() const override { return "snmp"; }
  int fd() const override { return socket_.get(); }
  std::uint16_t port() const override { return port_; }

  // Answers one datagram, if one is waiting.
  void OnReadable(int stop_fd) override;

 private:
  SnmpResponder(platform::UniqueFd socket, std::uint16_t port, std::optional<std::filesystem::path> fixture,
                std::FILE* log)
      : socket_(std::move(socket)), port_(port), fixture_(std::move(fixture)), log_(log) {}

  platform::UniqueFd socket_;
  std::uint16_t port_;
  std::optional<std::filesystem::path> fixture_;
  std::FILE* log_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace devsim
