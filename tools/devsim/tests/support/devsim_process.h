// devsim run as a child of a test: on a port the system chose, on 127.0.0.1,
// and always ended, killed if need be, when the test's object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.h"

namespace devsim::testing {

// How long a wait for the child may take before the test gives up. Only a
// hung child comes near it; no test measures time against it.
inline constexpr std::chrono::seconds kWaitLimit{60};

class DevsimProcess {
 public:
  DevsimProcess() = default;
  ~DevsimProcess();
  DevsimProcess(const DevsimProcess&) = delete;
  DevsimProcess& operator=(const DevsimProcess&) = delete;

  // Spawn runs `argv` (argv[0] a path) as the child, standard output and
  // error going to files of the object's own. False with `error` set when
  // the child cannot be made.
  bool Spawn(const std::vector<std::string>& argv, std::string& error);

  // Start runs `program --port 0 --ready-file F --out DIR` and the extra
  // arguments, and waits until F names the port. False with `error` set
  // (with what the child wrote on standard error) when it does not come up.
  bool Start(const std::string& program, const std::filesystem::path& out, const std::vector<std::string>& extra,
             std::string& error);

  std::uint16_t port() const { return port_; }
  // The web side's ports, when devsim was started with them; 0 otherwise.
  std::uint16_t http_port() const { return http_port_; }
  std::uint16_t https_port() const { return https_port_; }
  // The SNMP agent's UDP port, when devsim was started with one; 0 otherwise.
  std::uint16_t snmp_port() const { return snmp_port_; }

  // Signal sends `signal` to the child.
  void Signal(int signal) const;
  // WaitForExit reaps the child and answers its exit status; nullopt when it
  // was ended by a signal or is still running at the wait limit.
  std::optional<int> WaitForExit();
  // Running reaps the child if it has ended and tells whether it still runs.
  bool Running();

  // What the child has written so far on standard output and error.
  std::string Output() const;
  std::string Errors() const;
  // WaitForOutput waits until standard output holds `text`; false at the
  // wait limit or once the child has ended without writing it.
  bool WaitForOutput(std::string_view text);

 private:
  platform::testing::TempFolder scratch_;  // the ready file and the child's output
  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  std::uint16_t port_ = 0;
  std::uint16_t http_port_ = 0;
  std::uint16_t https_port_ = 0;
  std::uint16_t snmp_port_ = 0;
};

// A TCP connection from the test to 127.0.0.1.
class Connection {
 public:
  // Connects to 127.0.0.1:`port`; connected() tells whether it worked, and
  // error_code() why not.
  explicit Connection(std::uint16_t port, const char* address = "127.0.0.1");
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return fd_ >= 0; }
  int error_code() const { return error_code_; }

  // Send writes all of `bytes`; false when the peer went away first.
  bool Send(std::span<const std::uint8_t> bytes);
  // Close ends the connection: the peer reads the end of the stream.
  void Close();

 private:
  int fd_ = -1;
  int error_code_ = 0;
};

// SendJob connects, sends `stream` and closes, as the spooler's port does.
bool SendJob(std::uint16_t port, std::span<const std::uint8_t> stream);

// WaitForPath waits until `path` exists; false at the wait limit or, with a
// `process`, as soon as that process has ended without it.
bool WaitForPath(const std::filesystem::path& path, DevsimProcess* process = nullptr);

// The whole text of a file; "" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

}  // namespace devsim::testing
