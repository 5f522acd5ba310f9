// WSAStartup, WSACleanup and WSAGetLastError.
#include "platform/winsock/winsock.h"

#include <atomic>
#include <cstring>

#include "platform/base/last_error.h"

namespace {

constexpr WORD kHighestVersion = MAKEWORD(2, 2);

// Start-ups not yet cleaned up in this process. Windows Sockets keeps this
// one count per process, so it lives here and nowhere else.
std::atomic<int> start_up_count{0};

void CopyText(char* field, std::size_t field_size, const char* text) {
  std::memset(field, 0, field_size);
  std::strncpy(field, text, field_size - 1);
}

}  // namespace

extern "C" {

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (!lpWSAData) {
    return WSAEFAULT;
  }
  const bool version_one = wVersionRequested == MAKEWORD(1, 1);
  if (!version_one && wVersionRequested != kHighestVersion) {
    // The caller learns which version it could have asked for.
    lpWSAData->wVersion = kHighestVersion;
    lpWSAData->wHighVersion = kHighestVersion;
    return WSAVERNOTSUPPORTED;
  }
  lpWSAData->wVersion = wVersionRequested;
  lpWSAData->wHighVersion = kHighestVersion;
  // Version 2 callers get no limits: a 2.2 program must not rely on them.
  lpWSAData->iMaxSockets = version_one ? 32767 : 0;
  lpWSAData->iMaxUdpDg = version_one ? 65467 : 0;
  lpWSAData->lpVendorInfo = nullptr;
  CopyText(lpWSAData->szDescription, sizeof(lpWSAData->szDescription), "WinSock 2.0");
  CopyText(lpWSAData->szSystemStatus, sizeof(lpWSAData->szSystemStatus), "Running");
  start_up_count.fetch_add(1);
  return 0;
}

int WINAPI WSACleanup() {
  // Down by one only while a start-up is left, so that an unmatched clean-up
  // on one thread cannot take away another thread's start-up.
  int count = start_up_count.load();
  while (count > 0 && !start_up_count.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) {
    SetLastError(static_cast<DWORD>(WSANOTINITIALISED));
    return SOCKET_ERROR;
  }
  return 0;
}

int WINAPI WSAGetLastError() { return static_cast<int>(GetLastError()); }

}  // extern "C"
