// Positions, sizes and Z order of windows, and coordinate conversions.
#include "platform/user/window_geometry.h"

#include <algorithm>

#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "window_frame.h"
#include "window_view_calls.h"
#include "window_zorder.h"

using namespace platform::user::internal;

namespace {

// The screen position of a window's client origin. Lock held.
POINT ClientOriginLocked(const Window* window) {
  POINT origin{0, 0};
  for (const Window* up = window; up && up->parent; up = up->parent) {
    origin.x += up->rect.left + up->client.left;
    origin.y += up->rect.top + up->client.top;
  }
  return origin;
}

bool IsDesktop(HWND hwnd) { return hwnd == State::Get().desktop()->handle; }

RECT ScreenRect() {
  platform::user::Display display = CurrentDisplay();
  return RECT{0, 0, display.screen.cx, display.screen.cy};
}

// The window for a coordinate call; sets the last error when there is none.
// NULL stands for the screen (a null window with `found` true).
bool FindForMapping(HWND hwnd, Window** window) {
  *window = nullptr;
  if (!hwnd) return true;
  *window = State::Get().FindOrFail(hwnd);
  return *window != nullptr;
}

// GetWindowRect and GetClientRect: the desktop is the screen; any other
// window's rectangle `of` tells.
BOOL QueryRect(HWND hwnd, LPRECT rect, RECT (*of)(const Window&)) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsDesktop(hwnd)) {
    *rect = ScreenRect();
    return TRUE;
  }
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hwnd);
  if (!window) return FALSE;
  *rect = of(*window);
  return TRUE;
}

// Converts points from one window's client coordinates to another's (NULL:
// the screen); false with the last error set for a handle that is no window.
bool MapPoints(HWND from_handle, HWND to_handle, LPPOINT points, UINT count, POINT* offset) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* from = nullptr;
  Window* to = nullptr;
  if (!FindForMapping(from_handle, &from) || !FindForMapping(to_handle, &to)) return false;
  POINT from_origin = from ? ClientOriginLocked(from) : POINT{0, 0};
  POINT to_origin = to ? ClientOriginLocked(to) : POINT{0, 0};
  *offset = POINT{from_origin.x - to_origin.x, from_origin.y - to_origin.y};
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += offset->x;
    points[i].y += offset->y;
  }
  return true;
}

LRESULT MoveOnOwnThread(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS position{hwnd, after, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) CallProcedure(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));

  State& state = State::Get();
  bool sized = false;
  bool activate = false;
  unsigned changes = 0;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hwnd);
    if (!window) return FALSE;
    const RECT old = window->rect;
    RECT rect = old;
    if (!(position.flags & SWP_NOMOVE)) {
      rect.right = position.x + (old.right - old.left);
      rect.bottom = position.y + (old.bottom - old.top);
      rect.left = position.x;
      rect.top = position.y;
    }
    if (!(position.flags & SWP_NOSIZE)) {
      rect.right = rect.left + std::max(position.cx, 0);
      rect.bottom = rect.top + std::max(position.cy, 0);
    }
    if (!(position.flags & SWP_NOZORDER)) {
      if (!PlaceWindowLocked(window, position.hwndInsertAfter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      changes |= platform::user::kWindowZOrder;
    }
    const DWORD old_style = window->style;
    if (position.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (position.flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
    if (window->style != old_style) changes |= platform::user::kWindowStyle;

    const bool moved = rect.left != old.left || rect.top != old.top;
    sized = (rect.right - rect.left) != (old.right - old.left) || (rect.bottom - rect.top) != (old.bottom - old.top);
    window->rect = rect;
    if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->normal = rect;
    if (moved || sized) changes |= platform::user::kWindowPlacement;
    position.flags |= (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    activate = !(position.flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsTopLevel(*window) && IsVisibleLocked(*window);
  }
  if (sized || (position.flags & SWP_FRAMECHANGED)) UpdateClientArea(hwnd);
  if (activate) SetActiveWindow(hwnd);
  CallProcedure(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  NotifyChanged(hwnd, changes);
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return QueryRect(hWnd, lpRect, [](const Window& window) {
    POINT origin = ClientOriginLocked(window.parent);
    return RECT{window.rect.left + origin.x, window.rect.top + origin.y, window.rect.right + origin.x,
                window.rect.bottom + origin.y};
  });
}

extern "C" BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  return QueryRect(hWnd, lpRect, [](const Window& window) {
    return RECT{0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
  });
}

extern "C" BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  if (IsDesktop(hWnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::optional<LRESULT> result = RunOnWindowThread(
      hWnd, [=] { return MoveOnOwnThread(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags); });
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(*result);
}

extern "C" BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FrameInsets insets = FrameOf(dwStyle, dwExStyle, bMenu != FALSE, false);
  lpRect->left -= insets.left;
  lpRect->top -= insets.top;
  lpRect->right += insets.right;
  lpRect->bottom += insets.bottom;
  return TRUE;
}

extern "C" int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  POINT offset{};
  if (!MapPoints(hWndFrom, hWndTo, lpPoints, cPoints, &offset)) return 0;
  return static_cast<int>(MAKELONG(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y)));
}

extern "C" BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  POINT offset{};
  if (!hWnd || !lpPoint) {
    SetLastError(hWnd ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return MapPoints(hWnd, nullptr, lpPoint, 1, &offset) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  POINT offset{};
  if (!hWnd || !lpPoint) {
    SetLastError(hWnd ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return MapPoints(nullptr, hWnd, lpPoint, 1, &offset) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return FALSE;
  lpwndpl->flags = 0;
  lpwndpl->showCmd = (window->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                     : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNORMAL;
  lpwndpl->ptMinPosition = window->min_position;
  lpwndpl->ptMaxPosition = window->max_position;
  lpwndpl->rcNormalPosition = window->normal;
  return TRUE;
}

extern "C" BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& state = State::Get();
  bool restored = false;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hWnd);
    if (!window) return FALSE;
    window->normal = lpwndpl->rcNormalPosition;
    if (lpwndpl->flags & WPF_SETMINPOSITION) window->min_position = lpwndpl->ptMinPosition;
    window->max_position = lpwndpl->ptMaxPosition;
    restored = !(window->style & (WS_MINIMIZE | WS_MAXIMIZE));
  }
  const RECT& normal = lpwndpl->rcNormalPosition;
  if (restored && !SetWindowPos(hWnd, nullptr, normal.left, normal.top, normal.right - normal.left,
                                normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
    return FALSE;
  }
  ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
  return TRUE;
}
