// DeviceData: what the send dialog gathers about the user and from the
// device, and the steps that gather it. The application object owns one for
// the whole program run:
//
//   GetUserInfoAndPriIPAddress  user, password and device address stored for
//                               the printer, from the authentication library
//   RecvCoverPage               the shared (and, with bit 0 of the optional
//                               functions, the private) cover pages
//   RecvAddressInfo             the personal and shared address books and
//                               their groups
//   CommandFaxTransmitResult    the result of a transmission, polled
//
// RecvCoverPage and RecvAddressInfo run on the send view's worker thread
// (device_worker.h); the user-interface thread leaves the lists alone while
// they run. The password lives only here, in memory; no log line holds it.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "classlib/cstring.h"
#include "dorvisk/address_item.h"
#include "dorvisk/cover_page_record.h"
#include "dorvisk/transmit_result_request.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace dorvisk {

// The progress bar's range while the address books arrive.
inline constexpr int kAddressProgressRange = 2000;
// The polls of a transmission result when the caller gives no number.
inline constexpr int kDefaultTransmitPolls = 50;
// The pause between two polls: the device needs time to end a transmission,
// and asking again at once only loads it.
inline constexpr DWORD kTransmitPollPauseMs = 1000;

}  // namespace dorvisk

class DeviceData {
 public:
  DeviceData() = default;
  // Ends the workers still running on it first (device_worker.h).
  virtual ~DeviceData();
  DeviceData(const DeviceData&) = delete;
  DeviceData& operator=(const DeviceData&) = delete;

  // Reads user name, password and device address for the printer through
  // the authentication library's table. TRUE with all three empty when the
  // library is not there (the dialog goes on; every device fetch then fails
  // without a request); FALSE when its table cannot be had or one of the
  // three cannot be read.
  BOOL GetUserInfoAndPriIPAddress();
  // Refills the combo box and m_CoverPage: shared cover pages, then private
  // ones (bit 0 of m_dwOptionalFunction), at most 200 in all.
  void RecvCoverPage(HWND combo_box);
  // Fetches both address books and the group lists, moving the progress bar
  // (may be null) one step a record. FALSE when the device refused the user
  // or could not be reached, each after an error box; TRUE otherwise.
  BOOL RecvAddressInfo(HWND progress_bar);
  // Moves the progress bar one step; nothing for a null window.
  static void AddressProgressStep(HWND progress_bar);
  // Polls the transmission result up to `attempts` times (0: 50), with a
  // pause between polls on the platform's clock. TRUE once the device says
  // SUCCESS.
  BOOL CommandFaxTransmitResult(TransmitResultRequest& request, int attempts);

  // Asks a running fetch to send no further request; a request under way
  // ends by itself (its answer or its time-out).
  void RequestCancel() { m_bCancel.store(true); }
  bool CancelRequested() const { return m_bCancel.load(); }

  // The worker threads that run on this object (device_worker.h counts them
  // in and out): whoever ends the object waits for them first, since each
  // reads and writes it to its last step.
  struct WorkerCount {
    std::mutex lock;
    int running = 0;
    DWORD waiter = 0;  // the thread that waits for the last one to end; 0: none
  };
  WorkerCount m_Workers;

  // From the command line.
  CString m_strPrinterName;
  WORD m_wPort = 0;  // 0: the command's default, 80
  DWORD m_dwOptionalFunction = 0;
  // From the authentication library.
  CString m_strUserName;
  CString m_strPassword;
  CString m_strIPAddress;
  // From the device.
  std::array<CAIList, 2> m_AddrList;  // 0 personal, 1 shared; groups appended
  BOOL m_bGroupList = FALSE;
  CoverPageArray m_CoverPage;
  int m_nCoverPageCount = 0;
  // What the error boxes of RecvAddressInfo show: the application's title
  // and its UI strings 2200 (the device refused the user) and 2201 (no
  // communication).
  CString m_strAppTitle;
  CString m_strAuthFailureText;
  CString m_strCommFailureText;

 protected:
  // Lays out and shows the send view once the address books are in; the
  // application object's windows do it.
  virtual void ShowAddressInfo() {}

 private:
  // Appends the list's cover pages of `type` to the combo box and m_CoverPage.
  void AddCoverPageToComboBox(HWND combo_box, const CoverPageArray& records, int type);

  std::atomic<bool> m_bCancel{false};
};
