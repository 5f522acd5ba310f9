#include "module_sockets.h"

#include <mutex>

#include "export_shield.h"
#include "operations.h"
#include "platform/winsock/winsock.h"

namespace trennic {
namespace {

std::mutex g_sockets_lock;
bool g_sockets_started = false;

}  // namespace

BOOL StartModuleSockets() {
  std::lock_guard<std::mutex> lock(g_sockets_lock);
  if (g_sockets_started) return TRUE;
  constexpr WORD kVersion = MAKEWORD(1, 1);
  WSADATA data{};
  if (WSAStartup(kVersion, &data) != 0) return FALSE;
  // A start-up that grants another version is not the one the library is
  // written for: it is ended again.
  if (data.wVersion != kVersion) {
    WSACleanup();
    return FALSE;
  }
  g_sockets_started = true;
  return TRUE;
}

void EndModuleSockets() {
  std::lock_guard<std::mutex> lock(g_sockets_lock);
  if (!g_sockets_started) return;
  g_sockets_started = false;
  WSACleanup();
}

}  // namespace trennic

TRENNIC_EXPORT BOOL WINAPI SocketInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return trennic::StartModuleSockets();
}
