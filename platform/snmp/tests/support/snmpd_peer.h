// Debian's snmpd as the agent of the peer tests: started with a
// configuration of the test's own on an unprivileged port of 127.0.0.2, with
// its community and system group set there, and stopped (SIGTERM, then
// waited for) when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace platform::snmp::testing {

struct SnmpdSettings {
  std::string community = "tarnox";
  std::string sys_descr = "Norvane MF-7350 fax";
  std::string sys_contact = "desk@example.invalid";
  std::string sys_name = "fax-7350";
  std::string sys_location = "second floor";
};

class SnmpdPeer {
 public:
  // The agent's address.
  static constexpr const char* kAddress = "127.0.0.2";

  // The snmpd program, or nullopt when it is not installed.
  static std::optional<std::filesystem::path> FindProgram();

  // Starts snmpd and waits until it answers; null with `why` when it
  // cannot be started or does not answer.
  static std::unique_ptr<SnmpdPeer> Start(const SnmpdSettings& settings, std::string& why);
  ~SnmpdPeer();
  SnmpdPeer(const SnmpdPeer&) = delete;
  SnmpdPeer& operator=(const SnmpdPeer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  SnmpdPeer() = default;
  bool Launch(const std::filesystem::path& program, const SnmpdSettings& settings, std::string& why);
  bool Answers(const SnmpdSettings& settings);
  void Stop();

  platform::testing::TempFolder folder_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace platform::snmp::testing
