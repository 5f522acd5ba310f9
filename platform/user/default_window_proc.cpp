// DefWindowProcW, the default answer to every message, and CallWindowProcW.
#include "platform/user/drawing.h"
#include <algorithm>

#include "message_delivery.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/user/cursor.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "window_frame.h"
#include "window_view_calls.h"

using namespace platform::user::internal;

namespace {

// The window text a creation name gives: none for an ordinal (0xFFFF and a
// resource number, as dialog templates pass an icon's id to a static).
std::u16string CreationText(LPCWSTR name) {
  if (!name || IS_INTRESOURCE(name) || name[0] == 0xFFFF) return {};
  return std::u16string(platform::WideView(name));
}

LRESULT SetText(HWND hwnd, std::u16string text) {
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return FALSE;
    window->text = std::move(text);
  }
  NotifyChanged(hwnd, platform::user::kWindowText);
  return TRUE;
}

LRESULT GetText(HWND hwnd, WPARAM size, LPWSTR buffer) {
  if (size == 0 || !buffer) return 0;
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hwnd);
  if (!window) return 0;
  std::size_t count = std::min<std::size_t>(window->text.size(), size - 1);
  std::copy_n(window->text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT TextLength(HWND hwnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

LRESULT CalculateClient(HWND hwnd, RECT* rect) {
  if (!rect) return 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool has_menu = false;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return 0;
    style = window->style;
    ex_style = window->ex_style;
    has_menu = !(style & WS_CHILD) && window->id != 0;
  }
  FrameInsets insets = FrameOf(style, ex_style, has_menu, true);
  rect->left += insets.left;
  rect->top += insets.top;
  rect->right = std::max(rect->left, rect->right - insets.right);
  rect->bottom = std::max(rect->top, rect->bottom - insets.bottom);
  return 0;
}

// WM_MOVE and WM_SIZE after a change of position or size.
LRESULT PositionChanged(HWND hwnd, const WINDOWPOS* position) {
  if (!position) return 0;
  RECT client{};
  POINT origin{};
  DWORD style = 0;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return 0;
    client = window->client;
    origin = POINT{window->rect.left + client.left, window->rect.top + client.top};
    style = window->style;
  }
  if (!(position->flags & SWP_NOMOVE)) {
    CallProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  }
  if (!(position->flags & SWP_NOSIZE)) {
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    CallProcedure(hwnd, WM_SIZE, kind,
                  MAKELPARAM(static_cast<WORD>(client.right - client.left),
                             static_cast<WORD>(client.bottom - client.top)));
  }
  return 0;
}

LRESULT SystemCommand(HWND hwnd, WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_CLOSE: {
      // A grayed or disabled Close item of the system menu turns the close
      // box and Alt+F4 off.
      const UINT close_state = GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
      if (close_state != static_cast<UINT>(-1) && (close_state & (MF_GRAYED | MF_DISABLED))) break;
      Send(hwnd, WM_CLOSE, 0, 0);
      break;
    }
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    default:
      break;
  }
  return 0;
}

// A child's WM_SETCURSOR goes to its parent first; when no parent takes it,
// the client area shows the window's class cursor.
LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HWND parent = nullptr;
  HCURSOR class_cursor = nullptr;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (window && (window->style & WS_CHILD) && window->parent && window->parent->queue) {
      parent = window->parent->handle;
    }
    if (window && window->window_class) class_cursor = window->window_class->cursor;
  }
  if (parent && Send(parent, WM_SETCURSOR, wParam, lParam).value_or(FALSE)) return TRUE;
  if (LOWORD(static_cast<DWORD>(lParam)) != HTCLIENT || class_cursor == nullptr) return FALSE;
  SetCursor(class_cursor);
  return TRUE;
}

LRESULT ClassIcon(HWND hwnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hwnd);
  return window ? reinterpret_cast<LRESULT>(window->window_class->icon) : 0;
}

}  // namespace

extern "C" LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create) SetText(hWnd, CreationText(create->lpszName));
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return CalculateClient(hWnd, reinterpret_cast<RECT*>(lParam));
    case WM_SETTEXT:
      return SetText(hWnd, std::u16string(platform::WideView(reinterpret_cast<LPCWSTR>(lParam))));
    case WM_GETTEXT:
      return GetText(hWnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
      return TextLength(hWnd);
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(hWnd, wParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd)) SetFocus(hWnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      return PositionChanged(hWnd, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_SETCURSOR:
      return SetCursorDefault(hWnd, wParam, lParam);
    case WM_QUERYDRAGICON:
      return ClassIcon(hWnd);
    case WM_PAINT: {
      // Nothing to draw; the window is validated so that WM_PAINT stops.
      PAINTSTRUCT paint{};
      if (BeginPaint(hWnd, &paint)) EndPaint(hWnd, &paint);
      return 0;
    }
    default:
      return 0;
  }
}

extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                          LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}
