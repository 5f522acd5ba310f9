// CAddrDlg: the page's tabs and their lists, the distribution of an address
// book over the tabs, the search, the redistribution by the radio buttons and
// the worker's messages. Adding and deleting destinations are in
// destination_adding.cpp.
#include "address_book_page.h"

#include <memory>
#include <new>
#include <vector>

#include "classlib/data_exchange.h"
#include "classlib/win_app.h"
#include "dorvisk/device_worker.h"
#include "dorvisk/input_checks.h"
#include "dorvisk/language_class.h"
#include "dorvisk/program_log.h"
#include "dorvisk_app.h"
#include "platform/user/window_geometry.h"

using dorvisk::kFirstTabListId;

namespace {

// The tab lists' columns: title field, width (pixels; -1 the list's width
// less 300) and kind. The group tab shows the name column alone.
struct TabColumn {
  // Width follows the rule above. Kind selects, through FieldOfColumnKind, the record field the
  // column shows.
  int width;
  int kind;
};
constexpr int kRestOfList = -1;
// One entry per CAt column, in column order. With a 385-pixel list the rest column gets 85 pixels.
// Zero-width columns still hold their text for GetItemRecord without showing it.
constexpr TabColumn kTabColumns[CAt::kColumns] = {
    {0, 4}, {0, 5}, {0, 6}, {100, 0}, {100, 1}, {100, 2}, {kRestOfList, 3}, {0, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 11},
};
constexpr int kGroupNameColumn = 4;
constexpr int kNameColumn = 4;
constexpr int kCompanyColumn = 3;
// Multiple selection: no LVS_SINGLESEL.
constexpr DWORD kTabListStyle =
    LVS_REPORT | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP;

// Control ids in the order of m_btnRadio, bound one by one in DoDataExchange.
constexpr int kRadioIds[4] = {dorvisk::IDC_PERSONAL, dorvisk::IDC_SHARED, dorvisk::IDC_BY_COMPANY,
                              dorvisk::IDC_BY_NAME};

}  // namespace

IMPLEMENT_DYNAMIC(CAddrDlg, CDialog)

BEGIN_MESSAGE_MAP(CAddrDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGE, dorvisk::IDC_INDEX_TABS, OnTcnSelchangeTab)
  ON_BN_CLICKED(dorvisk::IDC_SEARCH, OnBnClickedSearch)
  ON_BN_CLICKED(dorvisk::IDC_PERSONAL, OnBnClickedFilter)
  ON_BN_CLICKED(dorvisk::IDC_SHARED, OnBnClickedFilter)
  ON_BN_CLICKED(dorvisk::IDC_BY_NAME, OnBnClickedFilter)
  ON_BN_CLICKED(dorvisk::IDC_BY_COMPANY, OnBnClickedFilter)
  ON_BN_CLICKED(dorvisk::IDC_RETRY, OnBnClickedRetry)
  ON_BN_CLICKED(dorvisk::IDC_ADD_FAX, OnBnClickedFax)
  ON_BN_CLICKED(dorvisk::IDC_ADD_FAX + 1, OnBnClickedTo)
  ON_BN_CLICKED(dorvisk::IDC_ADD_FAX + 2, OnBnClickedCc)
  ON_BN_CLICKED(dorvisk::IDC_ADD_FAX + 3, OnBnClickedBcc)
  ON_BN_CLICKED(dorvisk::IDC_ADD_FAX + 4, OnBnClickedGroup)
  ON_BN_CLICKED(dorvisk::IDC_DELETE_DESTINATION, OnBnClickedDelete)
  ON_MESSAGE(dorvisk::kMsgAddressBusy, OnBusy)
  ON_MESSAGE(dorvisk::kMsgAddressIdle, OnAddressReceived)
  ON_MESSAGE(dorvisk::kMsgCoverIdle, OnCoverReceived)
END_MESSAGE_MAP()

CAddrDlg::CAddrDlg(CWnd* pParent) : CDialog(dorvisk::IDD_ADDRESS_BOOK, pParent) {}

CAddrDlg::~CAddrDlg() {
  // The lists delete themselves with their windows; the kept records are ours.
  for (INT_PTR i = 0; i < m_TabItems.GetSize(); ++i) delete m_TabItems[i];
}

// The program's one application object is a CDorviskApp, so the cast holds for every caller.
dorvisk::CDorviskApp& CAddrDlg::App() const { return *static_cast<dorvisk::CDorviskApp*>(AfxGetApp()); }

void CAddrDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, dorvisk::IDC_ADDRESS_FRAME, m_sAddressFrame);
  DDX_Text(pDX, dorvisk::IDC_SEARCH_LABEL, m_sSearchLabel);
  DDX_Text(pDX, dorvisk::IDC_SEARCH_TEXT, m_sSearch);
  // The search text takes at most 50 characters; a longer one makes UpdateData(TRUE) fail
  // validation.
  DDV_MaxChars(pDX, m_sSearch, 50);
  DDX_Control(pDX, dorvisk::IDC_SEARCH, m_btnSearch);
  DDX_Text(pDX, dorvisk::IDC_FILTER_LABEL, m_sFilterLabel);
  DDX_Text(pDX, dorvisk::IDC_ENTRY_FRAME, m_sEntryFrame);
  DDX_Text(pDX, dorvisk::IDC_FAX_LABEL, m_sFaxLabel);
  DDX_Text(pDX, dorvisk::IDC_FAX_NUMBER, m_sFaxNumber);
  DDV_MaxChars(pDX, m_sFaxNumber, dorvisk::kMaxFaxNumberChars);
  DDX_Text(pDX, dorvisk::IDC_MAIL_LABEL, m_sMailLabel);
  DDX_Text(pDX, dorvisk::IDC_MAIL_ADDRESS, m_sMailAddress);
  DDV_MaxChars(pDX, m_sMailAddress, dorvisk::kMaxMailAddressChars);
  DDX_Text(pDX, dorvisk::IDC_COVER_LABEL, m_sCoverLabel);
  DDX_Text(pDX, dorvisk::IDC_NAME_LABEL, m_sNameLabel);
  DDX_Text(pDX, dorvisk::IDC_NAME, m_sName);
  DDV_MaxChars(pDX, m_sName, dorvisk::kMaxPersonNameChars);
  DDX_Text(pDX, dorvisk::IDC_COMPANY_LABEL, m_sCompanyLabel);
  DDX_Text(pDX, dorvisk::IDC_COMPANY, m_sCompany);
  DDV_MaxChars(pDX, m_sCompany, dorvisk::kMaxCompanyChars);
  DDX_Control(pDX, dorvisk::IDC_SEARCH_TEXT, m_edtSearch);
  for (int i = 0; i < 5; ++i) DDX_Control(pDX, dorvisk::IDC_ADD_FAX + i, m_btnAdd[static_cast<std::size_t>(i)]);
  // Each radio group yields the index of its checked button from the group's first id. ResortByKey
  // and InsertItemList read m_nIndexKey 1 as by company, and OnBnClickedFilter reads m_nAddrBook 1
  // as the shared book.
  DDX_Radio(pDX, dorvisk::IDC_PERSONAL, m_nAddrBook);
  DDX_Radio(pDX, dorvisk::IDC_BY_NAME, m_nIndexKey);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kRadioIds[i], m_btnRadio[static_cast<std::size_t>(i)]);
  DDX_Control(pDX, dorvisk::IDC_INDEX_TABS, m_tabIndex);
  DDX_Control(pDX, dorvisk::IDC_FAX_NUMBER, m_edtFaxNumber);
  DDX_Control(pDX, dorvisk::IDC_MAIL_ADDRESS, m_edtMailAddress);
  DDX_Control(pDX, dorvisk::IDC_NAME, m_edtName);
  DDX_Control(pDX, dorvisk::IDC_COMPANY, m_edtCompany);
  DDX_Control(pDX, dorvisk::kAddressProgressId, m_ctlProgress);
  DDX_Control(pDX, dorvisk::IDC_RETRY, m_btnRetry);
}

BOOL CAddrDlg::OnInitDialog() {
  dorvisk::LogPrintfFunc("CAddrDlg::OnInitDialog", u"Start!\n");
  CDialog::OnInitDialog();
  SetCaptions();
  // Column titles are copied before any list is made, because MakeTabList names the columns from
  // m_sColumnTitles.
  const __TAG_AI__& titles = App().m_UIString.m_AddressBook.m_Columns;
  for (int field = 0; field < __TAG_AI__::kFieldCount; ++field) {
    m_sColumnTitles[static_cast<std::size_t>(field)] = titles.Field(field);
  }
  RECT client{};
  m_tabIndex.GetClientRect(&client);
  // The list area inside the tab control, below the tab row. For a 400 by 300 client area the
  // lists sit from (6, 32) to (391, 292).
  m_rcList = RECT{client.left + 6, client.top + 32, client.right - 15 + 6, client.bottom - 40 + 32};
  const auto& page = App().m_UIString.m_AddressBook;
  // Tabs stop at the string table's count or at its caption places. A failed insert or list
  // creation also stops the loop, so TabCount() counts only tabs that got a list.
  for (int tab = 0; tab < page.m_nTabCount && tab < dorvisk::kTabCaptionPlaces; ++tab) {
    if (m_tabIndex.InsertItem(tab, page.m_sTabCaptions[static_cast<std::size_t>(tab)]) < 0) break;
    m_tabIndex.SetPadding(SIZE{4, 4});
    // Lists start hidden; only OnTcnSelchangeTab shows one.
    CAt* list = MakeTabList(tab, false);
    if (!list) break;
    list->SetSortColumn(kNameColumn);
    m_TabList.Add(list);
  }
  m_nCurTab = 0;
  m_tabIndex.SetCurSel(0);
  InitialValue();
  return TRUE;
}

// Makes the list as a child of the tab control with id kFirstTabListId + tab, e.g. 5003 for tab 2.
// A failed Create deletes the object and returns null. Once created, the list is freed by its own
// window's destruction.
CAt* CAddrDlg::MakeTabList(int tab, bool group_tab) {
  auto* list = new CAt;
  if (!list->Create(kTabListStyle, m_rcList, &m_tabIndex, static_cast<UINT>(kFirstTabListId + tab))) {
    delete list;
    return nullptr;
  }
  list->SetFontHandle(GetFontHandle());
  list->ShowWindow(SW_HIDE);
  const int list_width = m_rcList.right - m_rcList.left;
  for (int column = 0; column < CAt::kColumns; ++column) {
    const TabColumn& spec = kTabColumns[column];
    int width = spec.width == kRestOfList ? list_width - 300 : spec.width;
    // A group tab's list shows only the name column, across the whole width; every other column
    // gets width 0.
    if (group_tab) width = column == kGroupNameColumn ? list_width : 0;
    const int field = dorvisk::FieldOfColumnKind(spec.kind);
    list->AddColumn(m_sColumnTitles[static_cast<std::size_t>(field)], width, spec.kind);
  }
  return list;
}

void CAddrDlg::SetCaptions() {
  const auto& page = App().m_UIString.m_AddressBook;
  // m_sAddressBook: 2014 frame, 2017 filter, 2018 personal, 2019 shared,
  // 2020 name, 2021 company, 2015 search label, 2016 search button.
  m_sAddressFrame = page.m_sAddressBook[0];
  m_sSearchLabel = page.m_sAddressBook[6];
  m_sFilterLabel = page.m_sAddressBook[1];
  // m_sManualEntry: 2022 frame, 2025 cover sheet, 2023 fax, 2024 e-mail,
  // 2026 name, 2027 company.
  m_sEntryFrame = page.m_sManualEntry[0];
  m_sCoverLabel = page.m_sManualEntry[1];
  m_sFaxLabel = page.m_sManualEntry[2];
  m_sMailLabel = page.m_sManualEntry[3];
  m_sNameLabel = page.m_sManualEntry[4];
  m_sCompanyLabel = page.m_sManualEntry[5];
  // Controls missing from the template are skipped.
  auto set_text = [&](int id, const CString& text) {
    if (HWND control = ::GetDlgItem(m_hWnd, id)) ::SetWindowTextW(control, text);
  };
  set_text(dorvisk::IDC_SEARCH, page.m_sAddressBook[7]);
  set_text(dorvisk::IDC_PERSONAL, page.m_sAddressBook[2]);
  set_text(dorvisk::IDC_SHARED, page.m_sAddressBook[3]);
  set_text(dorvisk::IDC_BY_NAME, page.m_sAddressBook[4]);
  set_text(dorvisk::IDC_BY_COMPANY, page.m_sAddressBook[5]);
  // The four add buttons, FAX to BCC, take m_sButtons 0 to 3 and Retry takes 4. The group button's
  // text is not set here.
  for (int i = 0; i < 4; ++i) set_text(dorvisk::IDC_ADD_FAX + i, page.m_sButtons[static_cast<std::size_t>(i)]);
  set_text(dorvisk::IDC_RETRY, page.m_sButtons[4]);
}

// Also frees the kept records, so a search finds nothing until InsertItemList runs again.
void CAddrDlg::InitialValue() {
  dorvisk::LogPrintfFunc("CAddrDlg::InitialValue", u"Start!\n");
  m_sFaxNumber.Empty();
  m_sMailAddress.Empty();
  m_sCompany.Empty();
  m_sName.Empty();
  m_nAddrBook = 0;
  m_nIndexKey = 0;
  m_sSearch.Empty();
  ClearTabLists();
  m_nFaxManual = 0;
  m_nMailManual = 0;
  UpdateData(FALSE);
}

int CAddrDlg::TabCount() const { return static_cast<int>(m_TabList.GetSize()); }

// Also returns null for -1, which GetCurSel gives when no tab is selected.
CAt* CAddrDlg::TabList(int tab) const { return tab >= 0 && tab < TabCount() ? m_TabList[tab] : nullptr; }

// The lists hold their own copies of the row texts, so the kept records can be freed after the
// rows are gone.
void CAddrDlg::ClearTabLists() {
  for (int tab = 0; tab < TabCount(); ++tab) m_TabList[tab]->DeleteAllItems();
  for (INT_PTR i = 0; i < m_TabItems.GetSize(); ++i) delete m_TabItems[i];
  m_TabItems.RemoveAll();
}

// Setting -1 first resets the current column to ascending and removes its arrow. The call that
// follows then sets the key column without toggling its kept direction.
void CAddrDlg::ResortByKey(CAt& list) {
  list.SetSortColumn(-1);
  list.SetSortColumn(m_nIndexKey == 1 ? kCompanyColumn : kNameColumn);
  list.SortItems();
}

void CAddrDlg::InsertItemList(CAIList& list) {
  dorvisk::LogPrintfFunc("CAddrDlg::InsertItemList", u"Start!\n");
  // The worker is writing the address lists: the fetch's end distributes them.
  if (m_bFetching) return;
  const int tabs = TabCount();
  std::vector<std::unique_ptr<CAIList>> per_tab;
  for (int tab = 0; tab < tabs; ++tab) per_tab.push_back(std::make_unique<CAIList>());
  // Reads the index-key radio before the keys below are chosen from it.
  UpdateData(TRUE);
  const dorvisk::CDorviskApp& app = App();
  // With 12 tabs and no group tab, other_tab is 10 and the result tab is 11. After AddGroupTab,
  // TabCount is 13, group_tab is 12 and other_tab stays 10.
  const int group_tab = m_bGroupTabAdded ? tabs - 1 : -1;
  const int other_tab = m_bGroupTabAdded ? tabs - 3 : tabs - 2;
  for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
    __TAG_AI__& record = list.GetNext(at);
    const CString& key = m_nIndexKey == 1 ? record.m_sCompanyReading : record.m_sNameReading;
    dorvisk::LogPrintf(u"Start!\n");
    dorvisk::LogPrintf(u"sChk=%s\n", key);
    // Any tab index in range takes the record; anything else falls to the group tab or the other
    // tab below.
    const int tab = FindLanguageClassTab(app.m_LanguageClass, key);
    dorvisk::LogPrintf(u"iIdx=%d\n", tab);
    if (tab >= 0 && tab < tabs) {
      per_tab[static_cast<std::size_t>(tab)]->AddTail(record);
      continue;
    }
    // Without a group tab, a record that has a group name is left out of every tab.
    if (record.m_sGroupName.IsEmpty()) {
      if (other_tab >= 0) per_tab[static_cast<std::size_t>(other_tab)]->AddTail(record);
    } else if (group_tab >= 0) {
      per_tab[static_cast<std::size_t>(group_tab)]->AddTail(record);
    }
  }
  // Each tab's records are kept for the search, appended after any kept
  // already.
  for (int tab = 0; tab < tabs; ++tab) {
    // The per-tab lists move into m_TabItems, which ClearTabLists or the destructor frees.
    // SetItemList adds no rows for an empty tab.
    CAIList* records = per_tab[static_cast<std::size_t>(tab)].release();
    m_TabItems.Add(records);
    CAt* shown = m_TabList[tab];
    shown->SetItemList(*records);
    ResortByKey(*shown);
  }
}

// Also called with null arguments after a SetCurSel made by code, because SetCurSel sends no
// TCN_SELCHANGE.
void CAddrDlg::OnTcnSelchangeTab(NMHDR*, LRESULT* pResult) {
  const int selected = m_tabIndex.GetCurSel();
  if (selected != m_nCurTab) {
    if (CAt* shown = TabList(m_nCurTab)) shown->ShowWindow(SW_HIDE);
  }
  m_nCurTab = selected;
  if (CAt* shown = TabList(m_nCurTab)) shown->ShowWindow(SW_SHOW);
  // On the group tab only the group button shows, in the FAX button's place; on other tabs the
  // four add buttons show.
  if (m_bGroupTabAdded) {
    const bool on_group_tab = m_nCurTab == TabCount() - 1;
    for (int i = 0; i < 4; ++i) m_btnAdd[static_cast<std::size_t>(i)].ShowWindow(on_group_tab ? SW_HIDE : SW_SHOW);
    m_btnAdd[4].ShowWindow(on_group_tab ? SW_SHOW : SW_HIDE);
  }
  // Selections are cleared on every tab, so none carries over from the tab that was left.
  for (int tab = 0; tab < TabCount(); ++tab) {
    CAt& list = *m_TabList[tab];
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1; row = list.GetNextItem(row, LVNI_SELECTED)) {
      list.SetItemState(row, 0, LVIS_SELECTED);
    }
  }
  if (pResult) *pResult = 0;
}

void CAddrDlg::OnBnClickedSearch() {
  // The search-result tab is the last tab, or the one before the group tab. With 13 tabs and a
  // group tab it is 11.
  const int result_tab = TabCount() - 1 - (m_bGroupTabAdded ? 1 : 0);
  UpdateData(TRUE);
  CAt* result = TabList(result_tab);
  if (!result) return;
  result->DeleteAllItems();
  // Every tab before the result tab, the other tab included, is refilled with those of its kept
  // records that match. The kept records stay whole, so the next search starts again from all of
  // them.
  for (int tab = 0; tab < result_tab; ++tab) {
    CAt& list = *m_TabList[tab];
    list.DeleteAllItems();
    // Before the first distribution no records are kept: nothing is found.
    CAIList found;
    if (tab < m_TabItems.GetSize()) {
      const CAIList& kept = *m_TabItems[tab];
      for (POSITION at = kept.GetHeadPosition(); at != nullptr;) {
        const __TAG_AI__& record = kept.GetNext(at);
        if (!MatchAddressItem(record, m_sSearch)) continue;
        __TAG_AI__ copy = record;
        found.AddTail(copy);
      }
    }
    // A tab with no match stays empty: it was cleared above, and SetItemList adds nothing for an
    // empty list.
    list.SetItemList(found);
    ResortByKey(list);
    // The result tab gathers each tab's matches in turn.
    result->SetItemList(found);
  }
  ResortByKey(*result);
  // Switching tabs by code sends no notification, hence the direct call.
  m_tabIndex.SetCurSel(result_tab);
  OnTcnSelchangeTab(nullptr, nullptr);
}

void CAddrDlg::OnBnClickedFilter() {
  UpdateData(TRUE);
  // The address lists are being written; the fetch's end distributes them
  // by the choice made now.
  if (m_bFetching) return;
  ClearTabLists();
  // Any value but 1 reads the personal list.
  const int book = m_nAddrBook == 1 ? 1 : 0;
  InsertItemList(App().m_AddrList[static_cast<std::size_t>(book)]);
  UpdateData(FALSE);
}

// Handles WM_USER+1 from the worker. From here until OnAddressReceived the page reads none of the
// application's address lists.
LRESULT CAddrDlg::OnBusy(WPARAM, LPARAM) {
  m_bFetching = true;
  for (int id : {dorvisk::IDC_PERSONAL, dorvisk::IDC_SHARED}) {
    if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(FALSE);
  }
  m_btnRetry.ShowWindow(SW_HIDE);
  return 1;
}

LRESULT CAddrDlg::OnAddressReceived(WPARAM wParam, LPARAM) {
  // Cleared first, because InsertItemList returns at once while m_bFetching is set.
  m_bFetching = false;
  // A repeated fetch finds the group tab there already.
  if (App().m_bGroupList && !m_bGroupTabAdded) AddGroupTab();
  // A nonzero wParam means the lists were filled. The progress bar gives way to the tabs, which
  // are refilled from the book chosen now.
  if (wParam != 0) {
    m_ctlProgress.ShowWindow(SW_HIDE);
    m_btnRetry.ShowWindow(SW_HIDE);
    m_tabIndex.EnableWindow(TRUE);
    UpdateData(TRUE);
    ClearTabLists();
    const int book = m_nAddrBook == 1 ? 1 : 0;
    InsertItemList(App().m_AddrList[static_cast<std::size_t>(book)]);
    UpdateData(FALSE);
    OnTcnSelchangeTab(nullptr, nullptr);
  } else {
    // The failure was shown by the fetch; the user may ask again.
    m_btnRetry.ShowWindow(SW_SHOW);
    m_btnRetry.EnableWindow(TRUE);
  }
  for (int id : {dorvisk::IDC_PERSONAL, dorvisk::IDC_SHARED}) {
    if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(TRUE);
  }
  return 1;
}

LRESULT CAddrDlg::OnCoverReceived(WPARAM, LPARAM) { return 1; }

void CAddrDlg::AddGroupTab() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  // The group button takes the FAX button's place; OnTcnSelchangeTab shows only one of the two.
  if (m_btnAdd[0].GetWindowPlacement(&placement)) m_btnAdd[4].SetWindowPlacement(&placement);
  const int place = TabCount();
  // Texts and column titles are copied again, since MakeTabList below names the columns from
  // m_sColumnTitles.
  SetCaptions();
  const __TAG_AI__& titles = App().m_UIString.m_AddressBook.m_Columns;
  for (int field = 0; field < __TAG_AI__::kFieldCount; ++field) {
    m_sColumnTitles[static_cast<std::size_t>(field)] = titles.Field(field);
  }
  auto& page = App().m_UIString.m_AddressBook;
  // With no caption place left, m_bGroupTabAdded stays false and InsertItemList keeps leaving
  // group records out.
  if (place >= dorvisk::kTabCaptionPlaces) return;
  if (m_tabIndex.InsertItem(place, page.m_sTabCaptions[static_cast<std::size_t>(place)]) < 0) return;
  CAt* list = MakeTabList(place, true);
  if (!list) {
    ::SendMessageW(m_tabIndex.m_hWnd, TCM_DELETEITEM, static_cast<WPARAM>(place), 0);
    return;
  }
  list->SetSortColumn(kNameColumn);
  m_TabList.Add(list);
  m_bGroupTabAdded = true;
  m_nCurTab = 0;
  m_tabIndex.SetCurSel(0);
  // The string table's count grows with the tab, giving the n+1 of the page's tab layout.
  ++page.m_nTabCount;
}

// Starts the device worker again, with the cover page chosen on the other-settings page and the
// windows it reports to.
void CAddrDlg::OnBnClickedRetry() {
  CWnd* view = SendView();
  HWND etc_page = nullptr;
  // The other-settings page: the view's tab page that holds the cover-page list.
  if (CWnd* pages = GetParent()) {
    for (HWND child = ::GetWindow(pages->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      // The last sibling holding the cover-page list wins; if none holds it, etc_page stays null.
      if (child != m_hWnd && ::GetDlgItem(child, dorvisk::kCoverPageListId)) etc_page = child;
    }
  }
  int cover_index = 0;
  if (etc_page) {
    const auto selected = static_cast<int>(
        ::SendMessageW(::GetDlgItem(etc_page, dorvisk::kCoverPageListId), CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is selected; the first cover page is used then.
    if (selected >= 0) cover_index = selected;
  }
  HWND view_window = view ? view->m_hWnd : nullptr;
  // The block carries the cover index, the view's parent, the view, this page, the settings page
  // and the application; each window is null where it was not found.
  auto* block = new (std::nothrow) dorvisk::DeviceWorkerBlock{
      cover_index, view_window ? ::GetParent(view_window) : nullptr, view_window, m_hWnd, etc_page, &App()};
  // On a failed allocation nothing starts and Retry stays visible.
  if (!block) return;
  m_btnRetry.ShowWindow(SW_HIDE);
  dorvisk::StartDeviceWorker(block);
}
