// Delivering a finished job through its port: the spool file's bytes, as
// they are, to a file or to a raw TCP connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/types.h"

namespace platform::internal::spooler {

// How long a TCP/IP port waits for a connection, and for each write (and the
// peer's close at the end) to make progress.
inline constexpr std::chrono::milliseconds kNetworkTimeout{30000};

struct DeliveryTarget {
  enum class Kind { kFile, kTcp } kind = Kind::kFile;
  std::u16string path;  // kFile: a native path
  std::u16string host;  // kTcp: a host name or address text
  DWORD port = 0;       // kTcp
};

// Sends the first `size` bytes of the spool file open at `spool_fd` to the
// target. `cancelled` is asked between chunks; when it answers true the
// delivery stops with ERROR_PRINT_CANCELLED. A file target is written from
// its start (created 0600 when missing, truncated, never through a link);
// a TCP target gets one connection, closed when all bytes are sent.
// Returns a Win32 code.
DWORD Deliver(const DeliveryTarget& target, int spool_fd, std::uint64_t size, const std::function<bool()>& cancelled);

}  // namespace platform::internal::spooler
