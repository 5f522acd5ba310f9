// Windows Sockets start-up and clean-up, and the thread's socket error.
//
// The system's code starts Windows Sockets around its own network calls and
// cleans up after them; the sockets themselves are the POSIX ones of the
// library that needs them. What Windows Sockets keeps per process is its
// start-up count: every successful WSAStartup is matched by one WSACleanup,
// and the count is shared by all threads and modules of the process.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

inline constexpr std::size_t WSADESCRIPTION_LEN = 256;
inline constexpr std::size_t WSASYS_STATUS_LEN = 128;

// The start-up record of 64-bit Windows: on 64 bits the two counts come
// before the vendor pointer, so the texts start at offset 16.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
static_assert(sizeof(WSADATA) == 408);
static_assert(offsetof(WSADATA, wVersion) == 0 && offsetof(WSADATA, wHighVersion) == 2 &&
              offsetof(WSADATA, iMaxSockets) == 4 && offsetof(WSADATA, iMaxUdpDg) == 6 &&
              offsetof(WSADATA, lpVendorInfo) == 8 && offsetof(WSADATA, szDescription) == 16 &&
              offsetof(WSADATA, szSystemStatus) == 273);
using LPWSADATA = WSADATA*;

inline constexpr int SOCKET_ERROR = -1;

// Windows Sockets error codes, in the thread's last error.
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;

extern "C" {

// Starts Windows Sockets for the caller. Versions 1.1 and 2.2
// (MAKEWORD(1, 1), MAKEWORD(2, 2)) are served: the record gets the version
// granted (the one asked for), the highest version (2.2), the description
// "WinSock 2.0" and the status "Running"; version 1.1 also gets its socket
// and datagram limits (32767 sockets, 65467 bytes), 2.2 none. Result 0, and
// the process's start-up count goes up by one. Any other version:
// WSAVERNOTSUPPORTED, with only the highest version filled in, and no
// start-up. A null record: WSAEFAULT. The error is the result; the thread's
// last error is left alone.
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);

// Ends one start-up of the process: 0, the count going down by one. Without
// a start-up left: SOCKET_ERROR with WSANOTINITIALISED as the last error.
int WINAPI WSACleanup();

// The thread's last Windows Sockets error: the thread's last error, which
// Windows Sockets shares with every other call.
int WINAPI WSAGetLastError();

}  // extern "C"
