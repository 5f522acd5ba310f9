// Subclassed windows: a control's messages through its object's message map,
// the rest to the procedure it had before.
#include <map>
#include <mutex>

#include "classlib/wnd.h"

namespace {

// The procedure each subclassed window had, kept apart from the objects so
// that a window whose object was unbound still reaches its own procedure.
std::mutex g_super_lock;
std::map<HWND, WNDPROC> g_super;

WNDPROC SuperOf(HWND hwnd) {
  std::lock_guard guard(g_super_lock);
  auto found = g_super.find(hwnd);
  return found == g_super.end() ? nullptr : found->second;
}

WNDPROC ForgetSuper(HWND hwnd) {
  std::lock_guard guard(g_super_lock);
  auto found = g_super.find(hwnd);
  if (found == g_super.end()) return nullptr;
  WNDPROC super = found->second;
  g_super.erase(found);
  return super;
}

LRESULT CALLBACK AfxSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC super = SuperOf(hwnd);
  CWnd* window = CWnd::FromHandlePermanent(hwnd);
  if (message == WM_NCDESTROY) {
    // The control's own procedure frees its state first; then the object
    // lets go of the window and may delete itself.
    LRESULT result = ::CallWindowProcW(super, hwnd, message, wParam, lParam);
    ForgetSuper(hwnd);
    if (window) {
      window->Detach();
      window->PostNcDestroy();
    }
    return result;
  }
  if (window) {
    bool handled = false;
    LRESULT result = window->WindowProc(message, wParam, lParam, &handled);
    if (handled) return result;
  }
  return ::CallWindowProcW(super, hwnd, message, wParam, lParam);
}

}  // namespace

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
  if (previous != AfxSubclassProc) {
    {
      std::lock_guard guard(g_super_lock);
      g_super[hWnd] = previous;
    }
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxSubclassProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (WNDPROC super = ForgetSuper(m_hWnd)) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
  }
  return Detach();
}

BOOL CWnd::CreateControl(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, DWORD dwExStyle) {
  if (m_hWnd) return FALSE;
  HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  auto instance = parent ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)) : nullptr;
  HWND made = ::CreateWindowExW(dwExStyle, lpszClassName, lpszWindowName ? lpszWindowName : u"", dwStyle | WS_CHILD,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), instance, nullptr);
  if (!made) return FALSE;
  if (!SubclassWindow(made)) {
    ::DestroyWindow(made);
    return FALSE;
  }
  return TRUE;
}
