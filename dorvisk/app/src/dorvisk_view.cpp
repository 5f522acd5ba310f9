/*
 * Runs the send view, a form holding the tab control with the address-book and other-settings
 * pages, five destination lists created in code, and the Send, Cancel, Save, Clear and Delete
 * buttons. OnInitialUpdate sets the texts, pages and lists, checks the user information, loads the
 * saved settings through the document and starts the device worker. The worker's busy and idle
 * messages then enable or disable Close, Cancel, Clear and Send through m_bBusy. CollectSettings
 * and ApplySettings move page members and list rows to and from SavedSendSettings. Cancel, and a
 * Send that had something to send, close the main frame.
 */
#include "dorvisk_view.h"

#include <algorithm>
#include <vector>

#include "brimlet/utilities.h"
#include "classlib/data_exchange.h"
#include "classlib/frame_wnd.h"
#include "dorvisk/device_worker.h"
#include "dorvisk/job_pipe_client.h"
#include "dorvisk/program_log.h"
#include "dorvisk/send_command.h"
#include "dorvisk_app.h"
#include "dorvisk_doc.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_folders.h"
#include "platform/user/menu.h"
#include "platform/user/window_geometry.h"

namespace dorvisk {

IMPLEMENT_DYNCREATE(CDorviskView, CFormView)

BEGIN_MESSAGE_MAP(CDorviskView, CFormView)
  ON_NOTIFY(TCN_SELCHANGE, IDC_VIEW_TAB, OnTcnSelchangeTab)
  ON_BN_CLICKED(IDC_VIEW_SAVE, OnBnClickedSaveSetting)
  ON_BN_CLICKED(IDC_VIEW_CLEAR, OnBnClickedClear)
  ON_BN_CLICKED(IDC_VIEW_CANCEL, OnBnClickedBtnCancel)
  ON_BN_CLICKED(IDC_VIEW_SEND, OnBnClickedBtnSend)
  ON_BN_CLICKED(IDC_VIEW_DELETE, OnBnClickedDelete)
  ON_MESSAGE(kMsgAddressBusy, OnBusy)
  ON_MESSAGE(kMsgCoverBusy, OnBusy)
  ON_MESSAGE(kMsgAddressIdle, OnAddressIdle)
  ON_MESSAGE(kMsgCoverIdle, OnIdle)
  ON_MESSAGE(kMsgShowSendWindows, OnShowSendWindows)
END_MESSAGE_MAP()

namespace {

constexpr char kViewTag[] = "CDorviskView::OnInitialUpdate";
constexpr char kSendTag[] = "CDorviskView::OnBnClickedBtnSend";
constexpr char kCancelTag[] = "CDorviskView::OnBnClickedBtnCancel";
// The list column that the lists are sorted on at the start and after Clear.
constexpr int kDefaultSortColumn = 4;
// The column kind of CAt that shows each record field.
constexpr int kKindOfField[__TAG_AI__::kFieldCount] = {4, 0, 5, 1, 6, 2, 3, 7, 8, 9, 10, 11};
// The destination lists' places and column widths are pixels of the view
// as Windows lays it out with its dialog font, whose base units for this
// view are 7 x 14: the lists sit under their labels, inside the frame of the
// destinations. A display whose dialog font measures otherwise lays the
// view's template out larger or smaller, so those pixels follow the view's
// own units there, or the lists would run past the frame and the window.
constexpr int kWindowsBaseUnitX = 7;
constexpr int kWindowsBaseUnitY = 14;
// The widths of the list columns (0: hidden); the fourth to seventh differ
// per list, the last one filling the list.
constexpr std::array<std::array<int, __TAG_AI__::kFieldCount>, kDestinationListCount> kColumnWidths = {{
    {0, 0, 0, 0, kNarrowColumnWidth, kNarrowColumnWidth, kDestinationListWidth - 2 * kNarrowColumnWidth},
    {0, 0, 0, 0, kNarrowColumnWidth, kNarrowColumnWidth, kDestinationListWidth - 2 * kNarrowColumnWidth},
    {0, 0, 0, 0, kNarrowColumnWidth, kNarrowColumnWidth, kDestinationListWidth - 2 * kNarrowColumnWidth},
    {0, 0, 0, 0, kNarrowColumnWidth, kNarrowColumnWidth, kDestinationListWidth - 2 * kNarrowColumnWidth},
    {0, 0, 0, 0, 0, 0, kDestinationListWidth},
}};
// Index in kColumnWidths of the column whose width comes from the list's own width rather than
// from the scaled table.
constexpr std::size_t kFillingColumn = 6;
// The view's texts of the send-view record, by place.
enum SendViewText {
  // The two tab texts must stay at consecutive places, because the tab loop reads kAddressTabText
  // plus the tab's index.
  kAddressTabText = 0,
  kEtcTabText = 1,
  kFrameText = 2,
  kDeleteText = 3,
  kSendText = 4,
  kCancelText = 5,
  kSaveText = 6,
  kClearText = 7,
  // The To, Cc and Bcc labels are read from the three places after this one, 9 to 11.
  kFaxLabelText = 8,
  kGroupLabelText = 12,
};

// The cast is unchecked; callers rely on the process's application object being a CDorviskApp.
CDorviskApp* App() { return static_cast<CDorviskApp*>(AfxGetApp()); }

// A list that was never created, or whose window is gone, counts as having no rows.
int RowCount(const CAt* list) {
  return list && list->m_hWnd ? static_cast<int>(::SendMessageW(list->m_hWnd, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// The selected rows, first to last.
std::vector<int> SelectedRows(const CAt* list) {
  // Starting at -1 searches from the first row, and each later search begins after the row last
  // found; -1 ends the loop. The list must exist and have a window.
  std::vector<int> rows;
  for (int row = -1;;) {
    row = static_cast<int>(::SendMessageW(list->m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    if (row < 0) break;
    rows.push_back(row);
  }
  return rows;
}

void SetButtonText(HWND parent, int id, const CString& text) {
  if (HWND button = ::GetDlgItem(parent, id)) ::SetWindowTextW(button, text.GetString());
}

void MoveRect(RECT& rect, int dx, int dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// GetWindowRect gives screen coordinates. Mapping both corners into the parent's client
// coordinates gives what MoveWindow expects for a child.
RECT ChildRect(HWND child) {
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<LPPOINT>(&rect), 2);
  return rect;
}

}  // namespace

// m_EtcDlg takes the app's strings at construction, so they must be loaded before the template
// creates this view.
CDorviskView::CDorviskView() : CFormView(IDD_SEND_VIEW), m_EtcDlg(App()->m_UIString) {}

BOOL CDorviskView::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFormView::PreCreateWindow(cs)) return FALSE;
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

void CDorviskView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VIEW_TAB, m_tabCtrl);
  DDX_Control(pDX, IDC_VIEW_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_VIEW_SEND, m_btnSend);
  DDX_Control(pDX, IDC_VIEW_CANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_VIEW_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_VIEW_CLEAR, m_btnClear);
  DDX_Text(pDX, IDC_VIEW_FRAME, m_sDestinationFrame);
  DDX_Text(pDX, IDC_VIEW_FAX_LABEL, m_sFaxLabel);
  DDX_Text(pDX, IDC_VIEW_TO_LABEL, m_sToLabel);
  DDX_Text(pDX, IDC_VIEW_CC_LABEL, m_sCcLabel);
  DDX_Text(pDX, IDC_VIEW_BCC_LABEL, m_sBccLabel);
  DDX_Text(pDX, IDC_VIEW_GROUP_LABEL, m_sGroupLabel);
}

void CDorviskView::ApplyVisualStyles() {
  LogPrintf(u"VisualStyleの適用\n");
  WCHAR folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  std::u16string path;
  // Zero means failure, and a value of MAX_PATH or more is the size the directory needs; in either
  // case the bare DLL name is loaded.
  if (length == 0 || length >= MAX_PATH) {
    path = u"Uxtheme.dll";
  } else if (length + 1 + 11 <= MAX_PATH) {
    path = std::u16string(folder, length) + u"\\Uxtheme.dll";
  } else {
    return;
  }
  HMODULE theme = ::LoadLibraryW(path.c_str());
  if (theme == nullptr) return;
  using IsAppThemedFunction = BOOL(WINAPI*)();
  using EnableThemeDialogTextureFunction = LONG(WINAPI*)(HWND, DWORD);
  auto is_themed = reinterpret_cast<IsAppThemedFunction>(::GetProcAddress(theme, "IsAppThemed"));
  auto enable_texture =
      reinterpret_cast<EnableThemeDialogTextureFunction>(::GetProcAddress(theme, "EnableThemeDialogTexture"));
  // ETDT_ENABLETAB: the tab pages are drawn on the theme's tab background.
  if (is_themed != nullptr && enable_texture != nullptr && is_themed()) enable_texture(m_hWnd, 6);
  ::FreeLibrary(theme);
}

void CDorviskView::OnInitialUpdate() {
  LogPrintfFunc(kViewTag, u"Start!\n");
  CFormView::OnInitialUpdate();
  CFrameWnd* frame = GetParentFrame();
  // The frame lays itself out first; ResizeParentToFit(FALSE) then fits the frame to the form's
  // size, growing or shrinking it.
  if (frame != nullptr) frame->RecalcLayout();
  ResizeParentToFit(FALSE);

  ApplyVisualStyles();

  LogPrintf(u"エンターなどでコントロールが消えてしまうのを防止の適用\n");
  // WS_EX_CONTROLPARENT on the view and on the tab control lets keyboard navigation reach the
  // pages' controls, since the pages are children of the tab control.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  m_tabCtrl.ModifyStyleEx(0, WS_EX_CONTROLPARENT);

  LogPrintf(u"各コントロールタイトルのセット\n");
  const __TAG_UISTRING__& strings = App()->m_UIString;
  const auto& texts = strings.m_SendView.m_sTexts;
  m_sDestinationFrame = texts[kFrameText];
  m_sFaxLabel = texts[kFaxLabelText];
  m_sToLabel = texts[kFaxLabelText + 1];
  m_sCcLabel = texts[kFaxLabelText + 2];
  m_sBccLabel = texts[kFaxLabelText + 3];
  m_sGroupLabel = texts[kGroupLabelText];
  SetButtonText(m_hWnd, IDC_VIEW_DELETE, texts[kDeleteText]);
  SetButtonText(m_hWnd, IDC_VIEW_SEND, texts[kSendText]);
  SetButtonText(m_hWnd, IDC_VIEW_CANCEL, texts[kCancelText]);
  SetButtonText(m_hWnd, IDC_VIEW_SAVE, texts[kSaveText]);
  SetButtonText(m_hWnd, IDC_VIEW_CLEAR, texts[kClearText]);

  LogPrintf(u"各TABの生成\n");
  // Page area in the tab control's client coordinates: moved 6 right and 22 down, then made 10
  // narrower and 30 shorter. For example, a 400 x 300 client gives 390 x 270 starting at (6, 22).
  RECT page{};
  m_tabCtrl.GetClientRect(&page);
  MoveRect(page, 6, 22);
  page.right -= 10;
  page.bottom -= 30;
  m_AddrDlg.Create(IDD_ADDRESS_BOOK, &m_tabCtrl);
  LogPrintfFunc("CEtcDlg::Create", u"Start!\n");
  m_EtcDlg.Create(IDD_ETC_PAGE, &m_tabCtrl);
  LogPrintfFunc("CEtcDlg::Create", u"End!\n");
  m_AddrDlg.MoveWindow(page);
  m_EtcDlg.MoveWindow(page);
  const std::pair<int, const char16_t*> tabs[] = {{0, u"宛先設定TABの作成に失敗しました。"},
                                                  {1, u"その他の設定TABの作成に失敗しました。"}};
  for (const auto& [index, failure] : tabs) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(texts[static_cast<std::size_t>(kAddressTabText + index)].GetString());
    // TCM_INSERTITEMW answers with the new tab's index, or -1 on failure; any answer but the
    // expected index cancels the job and closes the window.
    if (m_tabCtrl.SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != index) {
      LogPrintf(u"%s", std::u16string(failure));
      OnBnClickedBtnCancel();
      return;
    }
  }
  ShowSelectedPage();

  CreateDestinationLists();
  // Send starts disabled; UpdateSendButton and the worker's messages enable it once some list has
  // rows and no work is running.
  m_btnSend.EnableWindow(FALSE);

  CDorviskApp* app = App();
  // Without the user information, the job is cancelled before the settings load or the worker
  // starts.
  if (!app->GetUserInfoAndPriIPAddress()) {
    OnBnClickedBtnCancel();
    return;
  }

  // ReadData only fills members and lists; the UpdateData(FALSE) calls below put the loaded values
  // into the page controls.
  if (auto* document = DYNAMIC_DOWNCAST(CDorviskDoc, GetDocument())) document->ReadData();
  LogPrintfFunc("CDorviskDoc::ValidateData", u"Start!\n");
  m_AddrDlg.UpdateData(FALSE);
  m_EtcDlg.UpdateData(FALSE);
  // The loaded attach choice runs the matching button handler, so the page's controls follow the
  // loaded value.
  if (m_EtcDlg.m_nAttachCover != 0) {
    m_EtcDlg.OnBnClickedAttach();
  } else {
    m_EtcDlg.OnBnClickedDoNotAttach();
  }
  if (HWND index_tabs = ::GetDlgItem(m_AddrDlg.m_hWnd, IDC_INDEX_TABS)) ::EnableWindow(index_tabs, FALSE);

  UpdateSendButton();
  UpdateData(FALSE);

  if (CWnd* main = app->m_pMainWnd) {
    // A null insert-after handle means HWND_TOP, so the frame goes to the top of the Z order
    // without moving or resizing.
    main->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow2(main->m_hWnd);
  }

  // If the block cannot be allocated, no worker starts and no busy or idle message will arrive.
  auto* block = new (std::nothrow) DeviceWorkerBlock;
  if (block != nullptr) {
    block->nCoverPageIndex = m_EtcDlg.m_nCoverPage;
    block->hFrame = frame != nullptr ? frame->m_hWnd : nullptr;
    block->hView = m_hWnd;
    block->hAddrPage = m_AddrDlg.m_hWnd;
    block->hEtcPage = m_EtcDlg.m_hWnd;
    block->pData = app;
    StartDeviceWorker(block);
  }
  LogPrintfFunc(kViewTag, u"End!\n");
}

void CDorviskView::CreateDestinationLists() {
  const __TAG_AI__& titles = App()->m_UIString.m_SendView.m_Columns;
  // Mapping 4 x 8 dialog units gives one base unit in pixels: units.right is this view's
  // horizontal base unit and units.bottom its vertical one.
  RECT units{0, 0, 4, 8};
  ::MapDialogRect(m_hWnd, &units);
  // Rounds pixels * ours / windows to the nearest pixel. For example, x(588) with a horizontal
  // unit of 9 gives (5292 + 3) / 7 = 756; with a unit of 7 it stays 588.
  auto scale = [](int pixels, LONG ours, int windows) {
    return static_cast<int>((pixels * ours + windows / 2) / windows);
  };
  auto x = [&](int pixels) { return scale(pixels, units.right, kWindowsBaseUnitX); };
  auto y = [&](int pixels) { return scale(pixels, units.bottom, kWindowsBaseUnitY); };
  for (int i = 0; i < kDestinationListCount; ++i) {
    auto* list = new CAt;
    // The lists are stacked 130 pixels apart, each 105 high, at base units 7 x 14. For example,
    // list 2 spans y 320 to 425 before scaling.
    const RECT rect{x(588), y(60 + 130 * i), x(931), y(165 + 130 * i)};
    if (!list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, rect, this,
                      static_cast<UINT>(IDC_VIEW_FIRST_LIST + i))) {
      // A list that cannot be created is deleted here and its slot stays null; later code skips
      // null slots.
      delete list;
      continue;
    }
    m_pList[static_cast<std::size_t>(i)] = list;
    list->SetFontHandle(GetFontHandle());
    list->ShowWindow(SW_SHOW);
    const auto& fields = kListColumnFields[static_cast<std::size_t>(i)];
    // The seventh column fills what the others leave of the list.
    const auto& widths = kColumnWidths[static_cast<std::size_t>(i)];
    int others = 0;
    for (std::size_t column = 0; column < widths.size(); ++column) {
      if (column != kFillingColumn) others += x(widths[column]);
    }
    for (std::size_t column = 0; column < fields.size(); ++column) {
      const int field = fields[column];
      const int width = column == kFillingColumn ? (rect.right - rect.left) - others : x(widths[column]);
      // kKindOfField turns a record field into CAt's column kind; for example, field 3 (the name)
      // becomes kind 1.
      list->AddColumn(titles.Field(field).GetString(), width, kKindOfField[field]);
    }
    // Column 4 becomes the sort column and shows its arrow; sorting the still-empty list moves no
    // rows.
    list->SetSortColumn(kDefaultSortColumn);
    list->SortItems();
  }
}

bool CDorviskView::AnyListHasRows() const {
  return std::any_of(m_pList.begin(), m_pList.end(), [](const CAt* list) { return RowCount(list) > 0; });
}

// Send is enabled only while no worker is busy and at least one list has a row.
void CDorviskView::UpdateSendButton() { m_btnSend.EnableWindow(!m_bBusy && AnyListHasRows()); }

// Tab 0 shows the address page and tab 1 the other page; with no selection (-1), both stay hidden.
void CDorviskView::ShowSelectedPage() {
  const int selected = static_cast<int>(m_tabCtrl.SendMessage(TCM_GETCURSEL));
  m_AddrDlg.ShowWindow(selected == 0 ? SW_SHOW : SW_HIDE);
  m_EtcDlg.ShowWindow(selected == 1 ? SW_SHOW : SW_HIDE);
}

void CDorviskView::OnTcnSelchangeTab(NMHDR*, LRESULT* pResult) {
  ShowSelectedPage();
  *pResult = 0;
}

void CDorviskView::SetCloseAndCancel(BOOL enable) {
  if (CFrameWnd* frame = GetParentFrame()) {
    ::EnableMenuItem(frame->GetSystemMenu(FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  }
  m_btnCancel.EnableWindow(enable);
  // Clear spreads the address book over the page's tabs again: it waits,
  // like Send, until the worker has written it.
  m_btnClear.EnableWindow(enable);
}

// Both busy messages set the same flag, so whichever busy or idle message arrives last decides the
// buttons.
LRESULT CDorviskView::OnBusy(WPARAM, LPARAM) {
  m_bBusy = TRUE;
  SetCloseAndCancel(FALSE);
  UpdateSendButton();
  return 1;
}

LRESULT CDorviskView::OnIdle(WPARAM, LPARAM) {
  m_bBusy = FALSE;
  SetCloseAndCancel(TRUE);
  UpdateSendButton();
  return 1;
}

// Only the address-book idle message marks the device data as done; the cover idle message does
// not.
LRESULT CDorviskView::OnAddressIdle(WPARAM wParam, LPARAM lParam) {
  m_bDeviceDataDone = TRUE;
  return OnIdle(wParam, lParam);
}

LRESULT CDorviskView::OnShowSendWindows(WPARAM, LPARAM) {
  // ShowAddressInfo's SendMessageW arrives here, so ShowSendWindows runs on the view's thread.
  App()->ShowSendWindows();
  return 0;
}

void CDorviskView::ShowGroupList() {
  HWND group_list = List(kGroupList) ? List(kGroupList)->m_hWnd : nullptr;
  HWND group_label = ::GetDlgItem(m_hWnd, IDC_VIEW_GROUP_LABEL);
  // Without the GROUP list, its list and label are hidden and the other four lists keep the places
  // they were created at.
  if (!App()->m_bGroupList) {
    if (group_list) ::ShowWindow(group_list, SW_HIDE);
    if (group_label) ::ShowWindow(group_label, SW_HIDE);
    return;
  }
  if (List(kFaxList) == nullptr) return;
  const RECT fax = ChildRect(List(kFaxList)->m_hWnd);
  // Each list loses h, a quarter of the fax list's height, and list i moves up by i * h, so five
  // lists fit where four stood. With 105-pixel lists 130 apart, h = 26 and list i then spans 60 +
  // 104i to 139 + 104i; the GROUP list ends at 555, the old bottom of the BCC list. Label i moves
  // up by (i + 1) * h. Each call moves the controls from wherever they stand at the time.
  const int h = (fax.bottom - fax.top) / 4;
  const int labels[] = {IDC_VIEW_TO_LABEL, IDC_VIEW_CC_LABEL, IDC_VIEW_BCC_LABEL, IDC_VIEW_GROUP_LABEL};
  for (int i = 0; i < 4; ++i) {
    HWND label = ::GetDlgItem(m_hWnd, labels[i]);
    if (label == nullptr) continue;
    RECT rect = ChildRect(label);
    MoveRect(rect, 0, -(i + 1) * h);
    ::MoveWindow(label, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  for (int i = 0; i < kDestinationListCount; ++i) {
    if (List(i) == nullptr) continue;
    RECT rect = ChildRect(List(i)->m_hWnd);
    rect.top -= i * h;
    rect.bottom -= (i + 1) * h;
    ::MoveWindow(List(i)->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  if (group_list) ::ShowWindow(group_list, SW_SHOW);
  if (group_label) ::ShowWindow(group_label, SW_SHOW);
}

// Reads each list's rows in row order into the slot of that list's index; a missing list leaves
// its slot empty.
DestinationRows CDorviskView::ListRows() const {
  DestinationRows rows;
  for (int i = 0; i < kDestinationListCount; ++i) {
    for (int row = 0; row < RowCount(List(i)); ++row) {
      rows[static_cast<std::size_t>(i)].push_back(List(i)->GetItemRecord(row));
    }
  }
  return rows;
}

// Reads the members, not the controls, so callers must run UpdateData(TRUE) on the pages first to
// pick up what the user typed.
SavedSendSettings CDorviskView::CollectSettings() const {
  SavedSendSettings settings;
  settings.typed_fax_number = m_AddrDlg.m_sFaxNumber;
  settings.typed_mail_address = m_AddrDlg.m_sMailAddress;
  settings.typed_name = m_AddrDlg.m_sName;
  settings.typed_company = m_AddrDlg.m_sCompany;
  settings.book_choice = m_AddrDlg.m_nAddrBook;
  settings.name_or_company_choice = m_AddrDlg.m_nIndexKey;
  settings.search_text = m_AddrDlg.m_sSearch;
  settings.cover_page_attach = m_EtcDlg.m_nAttachCover;
  settings.cover_page_index = m_EtcDlg.m_nCoverPage;
  settings.subject = m_EtcDlg.m_sSubject;
  settings.body = m_EtcDlg.m_sBody;
  settings.file_format_index = m_EtcDlg.m_nFileFormat;
  settings.report_index = m_EtcDlg.m_nTxReport;
  settings.lists = ListRows();
  return settings;
}

// Only members are set here; the pages show them after their UpdateData(FALSE), as OnInitialUpdate
// does after ReadData.
void CDorviskView::ApplySettings(const SavedSendSettings& settings) {
  m_AddrDlg.m_sFaxNumber = settings.typed_fax_number;
  m_AddrDlg.m_sMailAddress = settings.typed_mail_address;
  m_AddrDlg.m_sName = settings.typed_name;
  m_AddrDlg.m_sCompany = settings.typed_company;
  m_AddrDlg.m_nAddrBook = settings.book_choice;
  m_AddrDlg.m_nIndexKey = settings.name_or_company_choice;
  m_AddrDlg.m_sSearch = settings.search_text;
  m_EtcDlg.m_nAttachCover = settings.cover_page_attach;
  m_EtcDlg.m_nCoverPage = settings.cover_page_index;
  m_EtcDlg.m_sSubject = settings.subject;
  m_EtcDlg.m_sBody = settings.body;
  m_EtcDlg.m_nFileFormat = settings.file_format_index;
  m_EtcDlg.m_nTxReport = settings.report_index;
  ManualEntryCounters counters{m_AddrDlg.m_nFaxManual, m_AddrDlg.m_nMailManual};
  CountTypedDestinations(settings, counters);
  m_AddrDlg.m_nFaxManual = counters.m_nFaxManual;
  m_AddrDlg.m_nMailManual = counters.m_nMailManual;
  // SetItemList appends to whatever rows a list already holds, and adds nothing for an empty saved
  // list.
  for (int i = 0; i < kDestinationListCount; ++i) {
    if (List(i) == nullptr) continue;
    CAIList rows;
    for (__TAG_AI__ row : settings.lists[static_cast<std::size_t>(i)]) rows.AddTail(row);
    List(i)->SetItemList(rows);
  }
}

void CDorviskView::RecountTypedDestinations() {
  ManualEntryCounters counters;
  const DestinationRows rows = ListRows();
  // Only the lists from kFaxList to kBccList are counted; each typed row adds to its list's
  // counter through CountManualEntry.
  for (int list = kFaxList; list <= kBccList; ++list) {
    for (const __TAG_AI__& row : rows[static_cast<std::size_t>(list)]) {
      if (IsTypedDestination(row)) counters.CountManualEntry(list);
    }
  }
  m_AddrDlg.m_nFaxManual = counters.m_nFaxManual;
  m_AddrDlg.m_nMailManual = counters.m_nMailManual;
}

void CDorviskView::OnBnClickedDelete() {
  for (CAt* list : m_pList) {
    if (list == nullptr) continue;
    // For example, with rows 1 and 3 selected, row 3 goes first and then row 1. In the other
    // order, old row 3 would sit at index 2 and index 3 would hit the wrong row.
    const std::vector<int> selected = SelectedRows(list);
    // From the last to the first, so that the rows still to go keep their
    // indexes.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
      ::SendMessageW(list->m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(*row), 0);
    }
  }
  // The counters are rebuilt from the rows that remain rather than adjusted for each deleted row.
  RecountTypedDestinations();
  UpdateSendButton();
  m_AddrDlg.UpdateData(FALSE);
  m_EtcDlg.UpdateData(FALSE);
  UpdateData(FALSE);
}

// Choosing none first puts the current sort column back to ascending, so choosing column 4 next
// cannot reverse it the way a repeated choice would; if 4 was the sort column, it ends ascending.
void CDorviskView::ResetListSort(CAt* list) {
  list->SetSortColumn(-1);
  list->SetSortColumn(kDefaultSortColumn);
}

void CDorviskView::OnBnClickedClear() {
  for (CAt* list : m_pList) {
    if (list == nullptr) continue;
    ::SendMessageW(list->m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    // The list is already empty, so only the sort column and arrow need resetting, not the rows'
    // order.
    ResetListSort(list);
  }
  LogPrintfFunc("CAddrDlg::InitialValue", u"Start!\n");
  m_AddrDlg.InitialValue();
  m_EtcDlg.SetDefaults();
  m_EtcDlg.OnBnClickedDoNotAttach();
  m_EtcDlg.UpdateData(FALSE);
  // The address book the page's book choice names, spread over its tabs
  // again (Clear is disabled while the worker writes the books).
  m_AddrDlg.UpdateData(TRUE);
  m_AddrDlg.ClearTabLists();
  // Book 1 is inserted when the choice is 1; any other value, such as 2, inserts book 0.
  m_AddrDlg.InsertItemList(App()->m_AddrList[m_AddrDlg.m_nAddrBook == 1 ? 1 : 0]);
  m_AddrDlg.UpdateData(FALSE);
  UpdateSendButton();
  m_AddrDlg.UpdateData(FALSE);
  m_EtcDlg.UpdateData(FALSE);
  UpdateData(FALSE);
}

void CDorviskView::OnBnClickedSaveSetting() {
  // Controls must go into members first, because WriteData collects the settings from the members.
  m_AddrDlg.UpdateData(TRUE);
  m_EtcDlg.UpdateData(TRUE);
  UpdateData(TRUE);
  if (auto* document = DYNAMIC_DOWNCAST(CDorviskDoc, GetDocument())) document->WriteData();
}

void CDorviskView::OnBnClickedBtnSend() {
  LogPrintfFunc(kSendTag, u"\n");
  m_AddrDlg.UpdateData(TRUE);
  m_EtcDlg.UpdateData(TRUE);
  UpdateData(TRUE);
  LogPrintf(u"->宛先情報とFAX、TO、CC、BCCの送信宛先一覧をチェック開始\n");
  CDorviskApp* app = App();
  // rows goes to SendFaxParameters by reference; before keeps the rows as the lists hold them, so
  // changed IDs can be found afterwards.
  DestinationRows rows = ListRows();
  const DestinationRows before = rows;
  ManualEntryCounters counters{m_AddrDlg.m_nFaxManual, m_AddrDlg.m_nMailManual};
  FaxBlockChoices choices;
  choices.cover_page_attach = m_EtcDlg.m_nAttachCover != 0;
  choices.cover_page_index = m_EtcDlg.m_nCoverPage;
  choices.subject = m_EtcDlg.m_sSubject;
  choices.body = m_EtcDlg.m_sBody;
  choices.file_format_index = m_EtcDlg.m_nFileFormat;
  choices.report_index = m_EtcDlg.m_nTxReport;
  const SendOutcome outcome = SendFaxParameters(rows, app->m_AddrList, counters, choices, app->m_CoverPage,
                                                app->GetServerName(), app->GetPipeNameLocalID());
  // The rows the address book no longer matches are typed ones now, in the
  // lists too.
  for (int i = kFaxList; i <= kBccList; ++i) {
    const auto& was = before[static_cast<std::size_t>(i)];
    const auto& now = rows[static_cast<std::size_t>(i)];
    // Rows are compared by place up to the shorter of the two lists, and only a changed ID is
    // written back into the list's ID column.
    for (std::size_t row = 0; row < now.size() && row < was.size(); ++row) {
      if (now[row].m_sId != was[row].m_sId) List(i)->ReplaceItemId(static_cast<int>(row), now[row].m_sId.GetString());
    }
  }
  m_AddrDlg.m_nFaxManual = counters.m_nFaxManual;
  m_AddrDlg.m_nMailManual = counters.m_nMailManual;
  // With nothing to send, the dialog stays open with the counters updated; otherwise WM_CLOSE is
  // sent and handled before SendMessage returns.
  if (outcome == SendOutcome::kNothingToSend) return;
  LogPrintf(u"送信終了\n");
  if (app->m_pMainWnd != nullptr) app->m_pMainWnd->SendMessage(WM_CLOSE);
}

void CDorviskView::OnBnClickedBtnCancel() {
  LogPrintfFunc(kCancelTag, u"Start!\n");
  CDorviskApp* app = App();
  // The cancel goes out whatever the pipe answers, and the window closes after it; OnInitialUpdate
  // also relies on this to end the job when start-up fails.
  SendJobPipeCancel(kCancelTag, app->GetServerName(), app->GetPipeNameLocalID());
  if (app->m_pMainWnd != nullptr) app->m_pMainWnd->SendMessage(WM_CLOSE);
  LogPrintfFunc(kCancelTag, u"End!\n");
}

}  // namespace dorvisk
