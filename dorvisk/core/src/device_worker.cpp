// The send view's worker thread and its messages to the windows.
#include "dorvisk/device_worker.h"

#include <memory>
#include <mutex>

#include "dorvisk/program_log.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace dorvisk {
namespace {

void SendTo(std::initializer_list<HWND> windows, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  for (HWND window : windows) SendMessageW(window, message, wparam, lparam);
}

// Posted, with no window, to the thread that waits in EndDeviceWorkers when
// the last worker has ended; that thread takes it out again.
constexpr UINT kMsgDeviceWorkerEnded = WM_APP + 0x100;
// The message filter of the messages posted with no window.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

void CountWorkerIn(DeviceData& data) {
  std::lock_guard guard(data.m_Workers.lock);
  ++data.m_Workers.running;
}

// The last use of `data` by a worker: after it the object may go at once.
// The wake is posted under the lock, so a waiter that finds no worker
// running finds the post already queued and takes it out with the rest.
void CountWorkerOut(DeviceData& data) {
  std::lock_guard guard(data.m_Workers.lock);
  if (--data.m_Workers.running == 0 && data.m_Workers.waiter != 0) {
    PostThreadMessageW(data.m_Workers.waiter, kMsgDeviceWorkerEnded, 0, 0);
  }
}

}  // namespace

void __cdecl DeviceWorkerThread(void* raw) {
  std::unique_ptr<DeviceWorkerBlock> block(static_cast<DeviceWorkerBlock*>(raw));
  DeviceData& data = *block->pData;
  const auto index = static_cast<LPARAM>(block->nCoverPageIndex);
  LogPrintfFunc("CDorviskView::DeviceWorker", u"Start!\n");

  SendTo({block->hFrame, block->hView, block->hEtcPage}, kMsgCoverBusy);
  if (HWND list = GetDlgItem(block->hEtcPage, kCoverPageListId)) {
    data.RecvCoverPage(list);
    SendMessageW(block->hAddrPage, kMsgCoverIdle, 0, 0);
    SendMessageW(block->hEtcPage, kMsgCoverIdle, 0, index);
  }
  SendTo({block->hView, block->hFrame}, kMsgCoverIdle);

  SendTo({block->hFrame, block->hView, block->hAddrPage}, kMsgAddressBusy);
  const BOOL received = data.RecvAddressInfo(GetDlgItem(block->hAddrPage, kAddressProgressId));
  SendMessageW(block->hAddrPage, kMsgAddressIdle, static_cast<WPARAM>(received), index);
  SendTo({block->hView, block->hFrame}, kMsgAddressIdle);
  LogPrintfFunc("CDorviskView::DeviceWorker", u"End!\n");
  block.reset();
  CountWorkerOut(data);
}

BOOL StartDeviceWorker(DeviceWorkerBlock* block) {
  DeviceData& data = *block->pData;
  CountWorkerIn(data);
  if (_beginthread(&DeviceWorkerThread, 0, block) == static_cast<std::uintptr_t>(-1)) {
    delete block;
    CountWorkerOut(data);
    return FALSE;
  }
  return TRUE;
}

void EndDeviceWorkers(DeviceData& data) {
  {
    std::lock_guard guard(data.m_Workers.lock);
    if (data.m_Workers.running == 0) return;
  }
  data.RequestCancel();
  const DWORD self = GetCurrentThreadId();
  MSG message{};
  for (;;) {
    // Looking delivers the sends that wait here and starts what WaitMessage
    // counts as arrived afresh, so the post of the last worker wakes it.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    {
      std::lock_guard guard(data.m_Workers.lock);
      if (data.m_Workers.running == 0) {
        data.m_Workers.waiter = 0;
        break;
      }
      data.m_Workers.waiter = self;
    }
    WaitMessage();
  }
  while (PeekMessageW(&message, kThreadMessagesOnly, kMsgDeviceWorkerEnded, kMsgDeviceWorkerEnded, PM_REMOVE)) {
    // The quit request passes every filter: it stays the loop's.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
  }
}

}  // namespace dorvisk

// Here rather than beside the fetches: the object's end is the end of its
// workers.
DeviceData::~DeviceData() { dorvisk::EndDeviceWorkers(*this); }
