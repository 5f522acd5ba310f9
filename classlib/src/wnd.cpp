// CWnd: binding objects to handles, the window calls, and the message-map
// walk.
#include "classlib/wnd.h"

#include <map>
#include <memory>
#include <mutex>

#include "classlib/data_exchange.h"
#include "classlib/win_app.h"
#include "per_thread.h"
#include "platform/base/last_error.h"
#include "platform/user/menu.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// The bound objects of this module, for every thread.
std::mutex g_map_lock;
std::map<HWND, CWnd*> g_permanent;
// The temporary objects FromHandle made, for each thread.
using TemporaryMap = std::map<HWND, std::unique_ptr<CWnd>>;
classlib_internal::PerThread<TemporaryMap>& Temporaries() {
  static classlib_internal::PerThread<TemporaryMap> temporaries;
  return temporaries;
}

}  // namespace

CWnd::~CWnd() {
  if (m_hWnd) Detach();
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (m_hWnd || !::IsWindow(hWndNew)) return FALSE;
  std::lock_guard guard(g_map_lock);
  m_hWnd = hWndNew;
  g_permanent[hWndNew] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  std::lock_guard guard(g_map_lock);
  auto found = g_permanent.find(hwnd);
  if (found != g_permanent.end() && found->second == this) g_permanent.erase(found);
  m_hWnd = nullptr;
  return hwnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  std::lock_guard guard(g_map_lock);
  auto found = g_permanent.find(hWnd);
  return found == g_permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
  auto& temporary = Temporaries().Mine()[hWnd];
  if (!temporary) {
    temporary = std::make_unique<CWnd>();
    temporary->m_hWnd = hWnd;  // temporaries are not in the permanent map
  }
  return temporary.get();
}

void CWnd::DeleteTempMap() {
  for (auto& [hwnd, temporary] : Temporaries().Mine()) temporary->m_hWnd = nullptr;
  Temporaries().ForgetMine();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
void CWnd::GetWindowText(CString& rString) const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  LPWSTR buffer = rString.GetBuffer(length + 1);
  int copied = ::GetWindowTextW(m_hWnd, buffer, length + 1);
  rString.ReleaseBuffer(copied);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
HFONT CWnd::GetFontHandle() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
void CWnd::SetFontHandle(HFONT hFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
}
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  const auto style = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongW(hwnd, index, static_cast<LONG>(changed));
  if (flags != 0) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  }
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
HMENU CWnd::GetSystemMenu(BOOL bRevert) const { return ::GetSystemMenu(m_hWnd, bRevert); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) return 0;
  FromHandle(item)->GetWindowText(rString);
  return rString.GetLength();
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT mine{};
  ::GetWindowRect(m_hWnd, &mine);
  HWND over = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  RECT area{};
  if (over && ::IsWindowVisible(over) && !::IsIconic(over)) {
    ::GetWindowRect(over, &area);
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  LONG width = mine.right - mine.left, height = mine.bottom - mine.top;
  LONG x = area.left + (area.right - area.left - width) / 2;
  LONG y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
  return ::MessageBoxW(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType) {
  HWND owner = ::GetActiveWindow();
  return ::MessageBoxW(owner, lpszText, AfxGetAppName(), nType);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange exchange(this, bSaveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (CUserException* failure) {
    // The user was told already.
    failure->Delete();
    return FALSE;
  }
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::Default() {
  if (default_asked_ != nullptr) *default_asked_ = true;
  return 0;
}

void CWnd::OnPaint() { Default(); }
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
HCURSOR CWnd::OnQueryDragIcon() {
  Default();
  return nullptr;
}
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::PostNcDestroy() {}

LRESULT CWnd::Dispatch(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam) {
  switch (entry.nSig) {
    case AfxSig::kVoid:
      (this->*entry.pfn)();
      return 0;
    case AfxSig::kVoidUintPtr:
      (this->*entry.pfn_timer)(static_cast<UINT_PTR>(wParam));
      return 0;
    case AfxSig::kHcursor:
      return reinterpret_cast<LRESULT>((this->*entry.pfn_cursor)());
    case AfxSig::kLresultWpLp:
      return (this->*entry.pfn_message)(wParam, lParam);
    case AfxSig::kIntCreate:
      return (this->*entry.pfn_create)(reinterpret_cast<LPCREATESTRUCTW>(lParam));
    case AfxSig::kVoidUintLp:
      (this->*entry.pfn_syscommand)(static_cast<UINT>(wParam), lParam);
      return 0;
    case AfxSig::kBoolWndUintUint:
      return (this->*entry.pfn_setcursor)(FromHandle(reinterpret_cast<HWND>(wParam)),
                                           LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
    case AfxSig::kVoidUUU:
      (this->*entry.pfn_uuu)(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
                             HIWORD(static_cast<DWORD>(lParam)));
      return 0;
    case AfxSig::kNotify: {
      LRESULT result = 0;
      (this->*entry.pfn_notify)(reinterpret_cast<NMHDR*>(lParam), &result);
      return result;
    }
    case AfxSig::kEnd:
      break;
  }
  return 0;
}

BOOL CWnd::ReflectNotify(LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return FALSE;
  CWnd* sender = FromHandlePermanent(header->hwndFrom);
  if (!sender || sender == this) return FALSE;
  bool taken = false;
  *pResult = sender->WindowProc(WM_REFLECT_BASE + WM_NOTIFY, 0, lParam, &taken);
  return taken ? TRUE : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = false;
  if (message == WM_NOTIFY) {
    LRESULT reflected = 0;
    if (ReflectNotify(lParam, &reflected)) {
      *handled = true;
      return reflected;
    }
  }
  WORD id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
  const auto* notify = (message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY)
                           ? reinterpret_cast<const NMHDR*>(lParam)
                           : nullptr;
  if ((message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY) && notify == nullptr) return 0;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig::kEnd; ++entry) {
      if (entry->nMessage != message) continue;
      if (message == WM_COMMAND && (entry->nCode != code || id < entry->nID || id > entry->nLastID)) continue;
      if (notify && entry->nCode != notify->code) continue;
      if (message == WM_NOTIFY && (notify->idFrom < entry->nID || notify->idFrom > entry->nLastID)) continue;
      const HWND window = m_hWnd;
      bool asked = false;
      bool* outer = default_asked_;
      default_asked_ = &asked;
      LRESULT result = Dispatch(*entry, wParam, lParam);
      // A handler may have closed its own window, and the window's object
      // may be gone with it: only an object still bound to its window is
      // touched again.
      if (window != nullptr && FromHandlePermanent(window) == this) default_asked_ = outer;
      *handled = !asked;
      return result;
    }
    if (!map->pfnGetBaseMap) break;
  }
  if (message == WM_COMMAND && RouteCommand(id, code)) *handled = true;
  return 0;
}

BOOL CWnd::RouteCommand(UINT, int) { return FALSE; }
