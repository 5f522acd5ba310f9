// CDorviskView (dialog 301): the send view, the one view of the send
// dialog's window. On its left a tab control with the address-book page and
// the other-settings page, on its right the five destination lists FAX, TO,
// CC, BCC and GROUP, along the bottom Save Setting, Clear, Send and Cancel.
//
// Its first showing reads the user's credentials and the saved settings and
// starts the worker thread that fetches the device's cover pages and
// address books (device_worker.h). Between the worker's busy and idle
// messages the view grays the frame's Close, disables Cancel and disables
// Send: Send reads the address books and the cover-page table that the
// worker is writing then.
#pragma once

#include <array>

#include "address_book_page.h"
#include "address_list.h"
#include "classlib/controls.h"
#include "classlib/view.h"
#include "dorvisk/destination_lists.h"
#include "dorvisk/saved_settings.h"
#include "dorvisk/send_command.h"
#include "etc_dialog.h"

namespace dorvisk {

inline constexpr UINT IDD_SEND_VIEW = 301;
inline constexpr int IDC_VIEW_TAB = 1001;
inline constexpr int IDC_VIEW_FRAME = 1002;
inline constexpr int IDC_VIEW_FAX_LABEL = 1003;
inline constexpr int IDC_VIEW_TO_LABEL = 1004;
inline constexpr int IDC_VIEW_CC_LABEL = 1005;
inline constexpr int IDC_VIEW_BCC_LABEL = 1006;
inline constexpr int IDC_VIEW_DELETE = 1011;
inline constexpr int IDC_VIEW_SAVE = 1012;
inline constexpr int IDC_VIEW_CLEAR = 1013;
inline constexpr int IDC_VIEW_SEND = 1014;
inline constexpr int IDC_VIEW_CANCEL = 1015;
inline constexpr int IDC_VIEW_GROUP_LABEL = 2300;
// The destination lists' ids: 4001 + DestinationList.
inline constexpr int IDC_VIEW_FIRST_LIST = 4001;
// The list width in pixels, and the width of the lists' company and name
// columns.
inline constexpr int kDestinationListWidth = 343;
inline constexpr int kNarrowColumnWidth = 100;
// The view's own message: lay out and show the windows again once the
// address books are in (ShowSendWindows), on the user-interface thread.
inline constexpr UINT kMsgShowSendWindows = WM_APP + 2;

class CDorviskView : public CFormView {
  DECLARE_DYNCREATE(CDorviskView)

 public:
  CDorviskView();

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void OnInitialUpdate() override;

  // Places the GROUP list: with groups, every list gives up a quarter of the
  // FAX list's height so that the GROUP list and its label fit below;
  // without, the GROUP list and its label are hidden.
  void ShowGroupList();

  // What the saved settings hold, from the members of the pages and the
  // rows of the lists; and the reverse (the typed rows counted on the
  // address-book page).
  SavedSendSettings CollectSettings() const;
  void ApplySettings(const SavedSendSettings& settings);

  // The rows of the five lists, read back from the controls.
  DestinationRows ListRows() const;
  CAt* List(int list) const { return m_pList[static_cast<std::size_t>(list)]; }
  // Between a busy and an idle message of the worker.
  BOOL IsBusy() const { return m_bBusy; }

  void OnBnClickedBtnSend();
  void OnBnClickedBtnCancel();
  void OnBnClickedSaveSetting();
  void OnBnClickedClear();
  void OnBnClickedDelete();

  CString m_sDestinationFrame;  // 1002
  CString m_sFaxLabel;          // 1003
  CString m_sToLabel;           // 1004
  CString m_sCcLabel;           // 1005
  CString m_sBccLabel;          // 1006
  CString m_sGroupLabel;        // 2300
  CButton m_btnDelete;          // 1011
  CButton m_btnSend;            // 1014
  CButton m_btnCancel;          // 1015
  CButton m_btnSave;            // 1012
  CButton m_btnClear;           // 1013
  CAddrDlg m_AddrDlg;
  CEtcDlg m_EtcDlg;
  CWnd m_tabCtrl;  // 1001
  std::array<CAt*, kDestinationListCount> m_pList{};
  // The worker has ended: the address books' idle message has come.
  BOOL m_bDeviceDataDone = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTcnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);
  LRESULT OnBusy(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdle(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddressIdle(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowSendWindows(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void ApplyVisualStyles();
  void CreateDestinationLists();
  bool AnyListHasRows() const;
  void UpdateSendButton();
  void ShowSelectedPage();
  void SetCloseAndCancel(BOOL enable);
  // Both typed-destination counters of the page counted again from the rows.
  void RecountTypedDestinations();
  void ResetListSort(CAt* list);

  // Between a busy and an idle message of the worker.
  BOOL m_bBusy = FALSE;
};

}  // namespace dorvisk
