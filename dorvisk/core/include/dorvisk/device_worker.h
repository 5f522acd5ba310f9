// The send view's worker thread: fetches the cover pages and the address
// books off the user-interface thread and tells the windows about each with
// blocking sends, so that every window update runs on the user-interface
// thread. The order:
//
//   WM_USER+3  -> frame, view, other-settings page      cover pages coming
//              RecvCoverPage into the page's list 1047 (when it exists)
//   WM_USER+4  -> address-book page (lParam 0),
//                 other-settings page (lParam = the block's cover-page index)
//   WM_USER+4  -> view, frame                           cover pages done
//   WM_USER+1  -> frame, view, address-book page        address books coming
//              RecvAddressInfo with the page's progress bar 1087
//   WM_USER+2  -> address-book page (wParam = its result, lParam = the
//                 cover-page index), then view, frame   address books done
//
// The WM_USER+4 of the pages is sent only when the list 1047 exists. Every
// message is sent even when the fetch was cancelled, so that no window stays
// busy.
//
// A worker reads and writes its DeviceData (the application object) to its
// last step, so the object must not end before its workers: its owner ends
// them with EndDeviceWorkers first.
#pragma once

#include "dorvisk/device_data.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_types.h"

namespace dorvisk {

inline constexpr UINT kMsgAddressBusy = WM_USER + 1;
inline constexpr UINT kMsgAddressIdle = WM_USER + 2;
inline constexpr UINT kMsgCoverBusy = WM_USER + 3;
inline constexpr UINT kMsgCoverIdle = WM_USER + 4;
inline constexpr int kCoverPageListId = 1047;
inline constexpr int kAddressProgressId = 1087;

// One worker's block: allocated by the starter, freed by the worker.
struct DeviceWorkerBlock {
  int nCoverPageIndex = 0;
  HWND hFrame = nullptr;
  HWND hView = nullptr;
  HWND hAddrPage = nullptr;
  HWND hEtcPage = nullptr;
  DeviceData* pData = nullptr;  // the application's; outlives the worker
};

// The worker's body: the messages and fetches above, then the block freed.
void __cdecl DeviceWorkerThread(void* block);

// Starts a worker on `block` (taking it); FALSE, with the block freed, when
// no thread can be had.
BOOL StartDeviceWorker(DeviceWorkerBlock* block);

// Ends the workers that run on `data`: asks them to send no further request
// and returns once the last of them has taken its last step. Meanwhile the
// messages they send this thread are delivered, since they wait for the
// windows of this thread to answer. At once when none runs.
void EndDeviceWorkers(DeviceData& data);

}  // namespace dorvisk
