#include "pipe_client_wait.h"

#include <atomic>
#include <memory>

#include "platform/base/last_error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace harlune {

namespace {

// What the connect thread and its creator share; the last of them frees it.
struct ConnectWait {
  HANDLE pipe;
  std::atomic<bool> connected{false};
};

DWORD WINAPI PipeConnectThread(LPVOID argument) {
  std::shared_ptr<ConnectWait> wait(*static_cast<std::shared_ptr<ConnectWait>*>(argument));
  delete static_cast<std::shared_ptr<ConnectWait>*>(argument);
  BOOL connected = ConnectNamedPipe(wait->pipe, nullptr);
  wait->connected = connected || GetLastError() == ERROR_PIPE_CONNECTED;
  return 0;
}

}  // namespace

bool WaitForPipeClient(HANDLE pipe, DWORD limit_ms, HANDLE stop) {
  auto wait = std::make_shared<ConnectWait>();
  wait->pipe = pipe;
  auto* argument = new std::shared_ptr<ConnectWait>(wait);
  HANDLE thread = CreateThread(nullptr, 0, &PipeConnectThread, argument, 0, nullptr);
  if (thread == nullptr) {
    delete argument;
    CloseHandle(pipe);
    return false;
  }
  const HANDLE objects[2] = {thread, stop};
  const DWORD result = WaitForMultipleObjects(stop != nullptr ? 2 : 1, objects, FALSE, limit_ms);
  if (result != WAIT_OBJECT_0) {
    // Closing the server end ends the pending connect at once; the thread
    // then finds no client and ends by itself.
    CloseHandle(pipe);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return false;
  }
  CloseHandle(thread);
  if (!wait->connected) {
    CloseHandle(pipe);
    return false;
  }
  return true;
}

}  // namespace harlune
