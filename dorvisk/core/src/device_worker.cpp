// The send view's worker thread and its messages to the windows.
#include "dorvisk/device_worker.h"

#include <memory>

#include "dorvisk/program_log.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace dorvisk {
namespace {

void SendTo(std::initializer_list<HWND> windows, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  for (HWND window : windows) SendMessageW(window, message, wparam, lparam);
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
}

BOOL StartDeviceWorker(DeviceWorkerBlock* block) {
  if (_beginthread(&DeviceWorkerThread, 0, block) == static_cast<std::uintptr_t>(-1)) {
    delete block;
    return FALSE;
  }
  return TRUE;
}

}  // namespace dorvisk
