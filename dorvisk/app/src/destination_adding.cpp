// The address-book page's add buttons and Delete: typed entries after their
// checks and within their counters, or the selected entries of the current
// tab, into the send view's destination lists; deleting rows recounts the
// typed entries.
#include "address_book_page.h"

#include "dorvisk/destination_lists.h"
#include "dorvisk/input_checks.h"
#include "dorvisk/program_log.h"

namespace dorvisk {
namespace {

constexpr const char16_t* kCounterNames[2] = {u"FAX", u"MAIL"};

// The field a selected entry needs for each list type: FAX its fax number,
// TO, CC and BCC an e-mail address, GROUP a name.
const CString& NeededField(const __TAG_AI__& record, int type) {
  switch (type) {
    case kFaxList: return record.m_sFaxNumber;
    case kGroupList: return record.m_sName;
    default: return record.m_sMailAddress;
  }
}

}  // namespace

void DeleteSelectedDestinations(const DestinationLists& lists, ManualEntryCounters& counters) {
  for (CAt* list : lists) {
    if (!list) continue;
    // Searching again from the row before the deleted one finds a selected
    // row that moved up into its place.
    for (int row = list->GetNextItem(-1, LVNI_SELECTED); row != -1; row = list->GetNextItem(row - 1, LVNI_SELECTED)) {
      list->DeleteItem(row);
    }
  }
  counters.m_nFaxManual = 0;
  counters.m_nMailManual = 0;
  for (int type = 0; type < kDestinationListCount; ++type) {
    CAt* list = lists[static_cast<std::size_t>(type)];
    if (!list || type == kGroupList) continue;
    for (int row = 0; row < list->GetItemCount(); ++row) {
      if (!IsTypedDestination(list->GetItemRecord(row))) continue;
      int& counter = type == kFaxList ? counters.m_nFaxManual : counters.m_nMailManual;
      ++counter;
      LogPrintf(u"%s手入力データ数=%d\n", kCounterNames[type == kFaxList ? 0 : 1], counter);
    }
  }
}

}  // namespace dorvisk

using namespace dorvisk;

CWnd* CAddrDlg::SendView() const {
  CWnd* pages = GetParent();
  return pages ? pages->GetParent() : nullptr;
}

DestinationLists CAddrDlg::ViewLists() const {
  DestinationLists lists{};
  CWnd* view = SendView();
  if (!view) return lists;
  for (int type = 0; type < kDestinationListCount; ++type) {
    HWND control = ::GetDlgItem(view->m_hWnd, IDC_FIRST_DESTINATION_LIST + type);
    CWnd* bound = control ? CWnd::FromHandlePermanent(control) : nullptr;
    if (bound && bound->IsKindOf(RUNTIME_CLASS(CAt))) lists[static_cast<std::size_t>(type)] = static_cast<CAt*>(bound);
  }
  return lists;
}

BOOL CAddrDlg::ExchangeAll(BOOL bSaveAndValidate) {
  const BOOL page_ok = UpdateData(bSaveAndValidate);
  // The view's other pages are the dialogs beside this one.
  if (CWnd* pages = GetParent()) {
    for (HWND child = ::GetWindow(pages->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      CWnd* page = child == m_hWnd ? nullptr : CWnd::FromHandlePermanent(child);
      if (page && page->IsKindOf(RUNTIME_CLASS(CDialog))) page->UpdateData(bSaveAndValidate);
    }
  }
  if (CWnd* view = SendView(); view && CWnd::FromHandlePermanent(view->m_hWnd)) view->UpdateData(bSaveAndValidate);
  return page_ok;
}

void CAddrDlg::UpdateSendButton() {
  CWnd* view = SendView();
  if (!view) return;
  bool any = false;
  for (CAt* list : ViewLists()) any = any || (list && list->GetItemCount() > 0);
  if (HWND send = ::GetDlgItem(view->m_hWnd, IDC_SEND)) ::EnableWindow(send, any ? TRUE : FALSE);
}

void CAddrDlg::OnBnClickedBtn(int type) {
  LogPrintfFunc("CAddrDlg::OnBnClickedBtn", u"Start!\n");
  if (type < 0 || type >= kDestinationListCount) return;
  // A field the exchange refused (the user was told) leaves the members
  // after it unread: nothing is added from them.
  if (!ExchangeAll(TRUE)) return;
  CAIList records;
  bool typed = false;
  if (type == kFaxList) {
    if (m_nFaxManual >= kMaxManualEntries) {
      LogPrintf(u"ERR:%s手入力データ数がオーバーしています\n", u"FAX");
    } else if (m_sFaxNumber.IsEmpty() || !CheckFaxNumber(m_sFaxNumber)) {
      m_edtFaxNumber.SetFocus();
    } else {
      typed = true;
    }
  } else if (type != kGroupList) {
    if (m_nMailManual >= kMaxManualEntries) {
      LogPrintf(u"ERR:%s手入力データ数がオーバーしています\n", u"MAIL");
    } else if (m_sMailAddress.IsEmpty() || !CheckMailAddress(m_sMailAddress)) {
      m_edtMailAddress.SetFocus();
    } else {
      typed = true;
    }
  }
  // The cover-sheet texts are checked only when given.
  if (typed && !m_sCompany.IsEmpty() && !CheckCompanyName(m_sCompany)) {
    m_edtCompany.SetFocus();
    typed = false;
  } else if (typed && !m_sName.IsEmpty() && !CheckPersonName(m_sName)) {
    m_edtName.SetFocus();
    typed = false;
  }
  if (typed) {
    CountManualEntry(type);
    records.AddItem(kTypedItemId, m_sCompany, m_sCompany, m_sName, m_sName, m_sFaxNumber, m_sMailAddress);
    m_sCompany.Empty();
    m_sName.Empty();
    if (type == kFaxList) {
      m_sFaxNumber.Empty();
    } else {
      m_sMailAddress.Empty();
    }
  } else if (CAt* list = TabList(m_nCurTab)) {
    for (int row = list->GetNextItem(-1, LVNI_SELECTED); row != -1; row = list->GetNextItem(row, LVNI_SELECTED)) {
      list->SetItemState(row, 0, LVIS_SELECTED);
      __TAG_AI__ record = list->GetItemRecord(row);
      if (NeededField(record, type).IsEmpty()) continue;
      records.AddTail(record);
    }
  }
  DestinationLists lists = ViewLists();
  if (CAt* target = lists[static_cast<std::size_t>(type)]; target && !records.IsEmpty()) target->SetItemList(records);
  UpdateSendButton();
  ExchangeAll(FALSE);
}

void CAddrDlg::OnBnClickedDelete() {
  DeleteSelectedDestinations(ViewLists(), *this);
  ExchangeAll(TRUE);
  // Send stays usable only while a destination is left.
  UpdateSendButton();
}
