// The devsim command line.
//
//   devsim --out DIR [--port N] [--once] [--end-with-parent] [--ready-file F]
//          [--max-job-bytes N] [--idle-timeout-ms N] [--job-timeout-ms N]
//          [--max-connections N]
//          [--http-port N] [--https-port N --tls-cert F --tls-key F]
//          [--fixture F] [--requests DIR] [--snmp-port N]
//
// Every option also takes the form --name=value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devsim {

// The raw job port's usual number on a network device.
inline constexpr std::uint16_t kDefaultJobPort = 9100;
// A job stream larger than this is not one the driver makes: a whole fax of
// A4 pages at 600 dpi stays far below it.
inline constexpr std::size_t kDefaultMaxJobBytes = 512u * 1024 * 1024;
// The largest limit that may be asked for; the parser takes the job whole
// into memory.
inline constexpr std::size_t kLargestMaxJobBytes = std::size_t{1} << 31;
// A sender that neither sends nor closes for this long has gone away.
inline constexpr std::uint32_t kDefaultIdleTimeoutMs = 30'000;
inline constexpr std::uint32_t kLargestIdleTimeoutMs = 24u * 60 * 60 * 1000;
// A whole job, received and taken apart, within this: far more than the
// driver's largest fax takes, and a bound on a sender that trickles.
inline constexpr std::uint32_t kDefaultJobTimeoutMs = 10u * 60 * 1000;
// Jobs received at once; one more is refused until one of them ends.
inline constexpr std::size_t kDefaultMaxConnections = 8;
inline constexpr std::size_t kLargestMaxConnections = 256;

inline constexpr std::string_view kUsage =
    "usage: devsim --out DIR [--port N] [--once] [--end-with-parent] [--ready-file F] [--max-job-bytes N]\n"
    "              [--idle-timeout-ms N]\n"
    "              [--job-timeout-ms N] [--max-connections N]\n"
    "              [--http-port N] [--https-port N --tls-cert F --tls-key F] [--fixture F] [--requests DIR]\n"
    "              [--snmp-port N]\n";

struct Options {
  std::filesystem::path out;                      // the folder received jobs are stored in
  std::uint16_t port = kDefaultJobPort;           // 0: the system chooses one
  bool once = false;                              // end after the first job
  bool end_with_parent = false;                   // killed when the process that started it ends
  std::optional<std::filesystem::path> ready_file;  // gets the port once listening
  std::size_t max_job_bytes = kDefaultMaxJobBytes;
  std::uint32_t idle_timeout_ms = kDefaultIdleTimeoutMs;
  std::uint32_t job_timeout_ms = kDefaultJobTimeoutMs;
  std::size_t max_connections = kDefaultMaxConnections;
  // The web side, when either port is given (0: the system chooses).
  std::optional<std::uint16_t> http_port;
  std::optional<std::uint16_t> https_port;
  std::optional<std::filesystem::path> tls_certificate;  // needed with --https-port
  std::optional<std::filesystem::path> tls_key;          // needed with --https-port
  std::optional<std::filesystem::path> fixture;          // see fixture.h
  std::optional<std::filesystem::path> requests;         // see request_store.h
  // The SNMP agent on UDP, when given (0: the system chooses).
  std::optional<std::uint16_t> snmp_port;
};

// ParseOptions reads the arguments after the program name; nullopt with
// `error` set for an unknown option, a missing or out-of-range value, an
// option given twice, a stray argument, a missing --out, or --https-port
// without --tls-cert and --tls-key.
std::optional<Options> ParseOptions(std::span<const char* const> args, std::string& error);

}  // namespace devsim
