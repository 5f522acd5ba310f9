// A raw TCP connection with deadlines, as the standard TCP/IP port uses it:
// connect, send everything, close.
#pragma once

#include <chrono>
#include <span>
#include <string_view>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"

namespace platform::internal::spooler {

// Connects to host:port (a name or an IPv4/IPv6 address; each address the
// name resolves to is tried in turn), waiting at most `timeout` for each.
// The socket is non-blocking. Win32 codes: ERROR_BAD_NET_NAME when the name
// does not resolve, ERROR_TIMEOUT, ERROR_CONNECTION_REFUSED and the like
// for the last address tried.
DWORD ConnectToHost(std::u16string_view host, DWORD port, std::chrono::milliseconds timeout, UniqueFd* socket);

// Sends all of `bytes`, waiting at most `timeout` each time the peer takes
// nothing. Never raises SIGPIPE.
DWORD SendAll(int socket, std::span<const BYTE> bytes, std::chrono::milliseconds timeout);

// Ends the sending side and waits (at most `timeout`) for the peer to close
// its side, discarding what it sends, so that the last bytes are not lost
// to a reset. A peer that stays open past the time-out is no failure; one
// that resets the connection instead of closing it dropped bytes it had not
// read, and its Win32 code is returned.
DWORD CloseGracefully(UniqueFd socket, std::chrono::milliseconds timeout);

}  // namespace platform::internal::spooler
