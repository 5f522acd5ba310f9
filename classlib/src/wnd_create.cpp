// CWnd: windows the class library makes itself, their procedure and class,
// the end of a window, and the program loop's walk of PreTranslateMessage.
#include <map>
#include <mutex>
#include <string>

#include "classlib/win_app.h"
#include "classlib/wnd.h"
#include "per_thread.h"
#include "platform/user/window_class.h"

namespace {

// The object whose window the calling thread is making, bound at the
// window's first message.
classlib_internal::PerThread<CWnd*>& Creating() {
  static classlib_internal::PerThread<CWnd*> creating;
  return creating;
}

}  // namespace

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCTW cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) return FALSE;
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxRegisterWndClass(0);
  CWnd*& creating = Creating().Mine();
  CWnd* outer = creating;
  creating = this;
  HWND made = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  Creating().Mine() = outer;
  // A window of another class never met AfxWndProc: it is bound now.
  if (made != nullptr && m_hWnd == nullptr) Attach(made);
  return made != nullptr;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

void CWnd::OnNcDestroyed() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  Detach();
  PostNcDestroy();
}

BOOL CWnd::WalkPreTranslateTree(MSG* pMsg) {
  for (HWND hwnd = pMsg->hwnd; hwnd != nullptr;) {
    CWnd* window = FromHandlePermanent(hwnd);
    if (window != nullptr && window->PreTranslateMessage(pMsg)) return TRUE;
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
    hwnd = ::GetParent(hwnd);
  }
  return FALSE;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* window = CWnd::FromHandlePermanent(hWnd);
  if (window == nullptr) {
    CWnd*& creating = Creating().Mine();
    if (creating == nullptr || !creating->Attach(hWnd)) return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    window = creating;
    creating = nullptr;
  }
  if (nMsg == WM_NCDESTROY) {
    window->OnNcDestroyed();
    return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
  }
  bool handled = false;
  const LRESULT result = window->WindowProc(nMsg, wParam, lParam, &handled);
  if (handled) return result;
  return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground) {
  // One class a combination, named for it, as the class library's own
  // classes are; the names live as long as the module.
  static std::mutex lock;
  static std::map<std::u16string, bool> names;
  const std::string ascii = "Afx:" + std::to_string(nClassStyle) + ":" +
                            std::to_string(reinterpret_cast<UINT_PTR>(hCursor)) + ":" +
                            std::to_string(reinterpret_cast<UINT_PTR>(hbrBackground));
  const std::u16string name(ascii.begin(), ascii.end());
  std::lock_guard guard(lock);
  auto found = names.find(name);
  if (found == names.end()) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = nClassStyle;
    cls.lpfnWndProc = AfxWndProc;
    cls.hInstance = AfxGetInstanceHandle();
    cls.hCursor = hCursor;
    cls.hbrBackground = hbrBackground;
    cls.lpszClassName = name.c_str();
    ::RegisterClassExW(&cls);
    found = names.emplace(name, true).first;
  }
  return found->first.c_str();
}
