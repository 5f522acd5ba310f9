// CAddrDlg: the address-book page, the first tab page of the send view
// (dialog 501). It spreads the device's personal or shared address book over
// index tabs by the first character of each entry's name or company reading
// (one tab per kana row or letter group, an "other" tab, a search-result tab
// and, when the device has groups, a group tab), searches the entries, and
// adds selected entries or a typed fax number or e-mail address to the send
// view's destination lists. It also carries the progress bar of the fetch.
//
// The page is a modeless child of the send view's tab control and reaches the
// view as its parent's parent: the view's destination lists are its children
// 4001 to 4005 (CAt objects), its Send button is 1014, and the other pages of
// its tab control take part in each data exchange.
//
// Tabs, with n the tab count of the user-interface strings: 0 .. n-3 the row
// tabs, n-2 "other", n-1 the search result; a group tab is appended as tab n
// and the count becomes n+1.
//
// The worker thread sends WM_USER+1 before it fills the application's
// address lists and WM_USER+2 after; between the two the page reads none of
// them: the Personal and Shared buttons are disabled, and a redistribution
// asked for meanwhile (by Name or Company Name, or the view's Clear) is left
// to the end of the fetch, which distributes the lists by the choice made.
#pragma once

#include <array>

#include "address_list.h"
#include "classlib/arrays.h"
#include "classlib/controls.h"
#include "classlib/dialog.h"
#include "dorvisk/address_item.h"
#include "fax_number_edit.h"

namespace dorvisk {

class CDorviskApp;

inline constexpr UINT IDD_ADDRESS_BOOK = 501;
inline constexpr int IDC_INDEX_TABS = 1016;
inline constexpr int IDC_ADDRESS_FRAME = 1017;
inline constexpr int IDC_SEARCH_LABEL = 1018;
inline constexpr int IDC_SEARCH_TEXT = 1019;
inline constexpr int IDC_SEARCH = 1020;
inline constexpr int IDC_FILTER_LABEL = 1021;
inline constexpr int IDC_PERSONAL = 1023;
inline constexpr int IDC_SHARED = 1024;
inline constexpr int IDC_BY_NAME = 1026;
inline constexpr int IDC_BY_COMPANY = 1027;
inline constexpr int IDC_ENTRY_FRAME = 1028;
inline constexpr int IDC_FAX_LABEL = 1029;
inline constexpr int IDC_FAX_NUMBER = 1030;
inline constexpr int IDC_MAIL_LABEL = 1031;
inline constexpr int IDC_MAIL_ADDRESS = 1032;
inline constexpr int IDC_COVER_LABEL = 1033;
inline constexpr int IDC_NAME_LABEL = 1034;
inline constexpr int IDC_NAME = 1035;
inline constexpr int IDC_COMPANY_LABEL = 1036;
inline constexpr int IDC_COMPANY = 1037;
inline constexpr int IDC_ADD_FAX = 1038;  // to IDC_ADD_FAX + 4, GROUP
inline constexpr int IDC_RETRY = 1089;
inline constexpr int IDC_DELETE_DESTINATION = 1011;
// The send view's controls the page reaches.
inline constexpr int IDC_SEND = 1014;
inline constexpr int IDC_FIRST_DESTINATION_LIST = 4001;
// The tab lists' control ids: kFirstTabListId + tab index.
inline constexpr int kFirstTabListId = 5001;
// Typed destinations each kind admits.
inline constexpr int kMaxManualEntries = 30;

// The send view's five destination lists, FAX to GROUP; null where one is missing.
using DestinationLists = std::array<CAt*, 5>;

// Deletes every selected row of the five lists, then sets both counters from
// the typed rows that are left (ID "********" in FAX, or in TO, CC and BCC),
// logging each count. The page's Delete and the send view's share it.
void DeleteSelectedDestinations(const DestinationLists& lists, ManualEntryCounters& counters);

}  // namespace dorvisk

class CAddrDlg : public CDialog, public ManualEntryCounters {
  DECLARE_DYNAMIC(CAddrDlg)

 public:
  explicit CAddrDlg(CWnd* pParent = nullptr);
  ~CAddrDlg() override;

  BOOL OnInitDialog() override;
  // Copies the page's texts from the user-interface strings.
  void SetCaptions();
  // Empties the typed texts and the search, both radio choices to 0, the
  // tab lists and the counters; the members then go to the controls.
  void InitialValue();
  // Distributes one address book's entries into the tabs by the index table.
  void InsertItemList(CAIList& list);
  // Empties every tab's list and the records kept per tab.
  void ClearTabLists();
  // Appends the group tab with its name-only list.
  void AddGroupTab();
  // Adds to the send view's list of `type` (0 FAX .. 4 GROUP) the typed
  // entry, or the selected entries of the current tab.
  void OnBnClickedBtn(int type);
  void OnBnClickedDelete();

  // The list of a tab; null outside the tabs.
  CAt* TabList(int tab) const;
  int TabCount() const;

  CString m_sAddressFrame;
  CString m_sSearchLabel;
  CString m_sSearch;
  CButton m_btnSearch;
  CString m_sFilterLabel;
  CString m_sEntryFrame;
  CString m_sFaxLabel;
  CString m_sFaxNumber;
  CString m_sMailLabel;
  CString m_sMailAddress;
  CString m_sCoverLabel;
  CString m_sNameLabel;
  CString m_sName;
  CString m_sCompanyLabel;
  CString m_sCompany;
  CEdit m_edtSearch;
  std::array<CButton, 5> m_btnAdd;
  int m_nAddrBook = 0;
  int m_nIndexKey = 0;
  std::array<CButton, 4> m_btnRadio;  // 1023, 1024, 1027, 1026
  CTabCtrl m_tabIndex;
  int m_nCurTab = 0;
  CAdrEdit m_edtFaxNumber;
  CEdit m_edtMailAddress;
  CEdit m_edtName;
  CEdit m_edtCompany;
  // m_nFaxManual and m_nMailManual: ManualEntryCounters.
  CProgressCtrl m_ctlProgress;
  CButton m_btnRetry;
  CArray<CAIList*> m_TabItems;
  CArray<CAt*> m_TabList;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  LRESULT OnBusy(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddressReceived(WPARAM wParam, LPARAM lParam);
  LRESULT OnCoverReceived(WPARAM wParam, LPARAM lParam);
  void OnTcnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBnClickedSearch();
  void OnBnClickedFilter();
  void OnBnClickedRetry();
  void OnBnClickedFax() { OnBnClickedBtn(0); }
  void OnBnClickedTo() { OnBnClickedBtn(1); }
  void OnBnClickedCc() { OnBnClickedBtn(2); }
  void OnBnClickedBcc() { OnBnClickedBtn(3); }
  void OnBnClickedGroup() { OnBnClickedBtn(4); }

  DECLARE_MESSAGE_MAP()

 private:
  dorvisk::CDorviskApp& App() const;
  // The tab list with the page's columns (or the group tab's), hidden.
  CAt* MakeTabList(int tab, bool group_tab);
  // Back to no sort column, then sorted by company (index key 1) or name.
  void ResortByKey(CAt& list);
  // The view (the parent's parent) and what the page reaches of it.
  CWnd* SendView() const;
  dorvisk::DestinationLists ViewLists() const;
  // Data exchange on this page, the view's other pages and the view; the
  // page's own result.
  BOOL ExchangeAll(BOOL bSaveAndValidate);
  void UpdateSendButton();
  // The group tab exists and is the last.
  bool HasGroupTab() const { return m_bGroupTabAdded; }
  // The application's address lists are being written (between WM_USER+1
  // and WM_USER+2).
  bool m_bFetching = false;
  bool m_bGroupTabAdded = false;
  RECT m_rcList{};
  std::array<CString, __TAG_AI__::kFieldCount> m_sColumnTitles;
};
