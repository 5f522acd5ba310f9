// Enabled and visible state: EnableWindow, ShowWindow and their questions.
#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "window_activation.h"
#include "window_view_calls.h"

using namespace platform::user::internal;

namespace {

// What a ShowWindow command asks for.
enum class Placement { kKeep, kMinimized, kMaximized, kRestored };

struct ShowCommand {
  bool show;
  Placement placement;
  bool activate;
};

std::optional<ShowCommand> CommandOf(int command) {
  switch (command) {
    case SW_HIDE:
      return ShowCommand{false, Placement::kKeep, false};
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      return ShowCommand{true, Placement::kRestored, true};
    case SW_SHOWMINIMIZED:
      return ShowCommand{true, Placement::kMinimized, true};
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      return ShowCommand{true, Placement::kMinimized, false};
    case SW_SHOWMAXIMIZED:
      return ShowCommand{true, Placement::kMaximized, true};
    case SW_SHOWNOACTIVATE:
      return ShowCommand{true, Placement::kRestored, false};
    case SW_SHOW:
      return ShowCommand{true, Placement::kKeep, true};
    case SW_SHOWNA:
      return ShowCommand{true, Placement::kKeep, false};
    default:
      return std::nullopt;
  }
}

// The rectangle of a window in a placement, in its parent's coordinates.
RECT PlacedRect(const Window& window, Placement placement, const RECT& parent_area) {
  switch (placement) {
    case Placement::kMinimized:
      return RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED), -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
    case Placement::kMaximized: {
      LONG frame_x = GetSystemMetrics(SM_CXSIZEFRAME);
      LONG frame_y = GetSystemMetrics(SM_CYSIZEFRAME);
      return RECT{parent_area.left - frame_x, parent_area.top - frame_y, parent_area.right + frame_x,
                  parent_area.bottom + frame_y};
    }
    case Placement::kRestored:
      return window.normal;
    case Placement::kKeep:
      break;
  }
  return window.rect;
}

DWORD PlacementStyle(Placement placement, DWORD style) {
  switch (placement) {
    case Placement::kMinimized:
      return (style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    case Placement::kMaximized:
      return (style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    case Placement::kRestored:
      return style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    case Placement::kKeep:
      break;
  }
  return style;
}

LRESULT HideOnOwnThread(HWND hwnd) {
  Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
  MoveFocusOutOf(hwnd);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (GetActiveWindow() == hwnd) ActivateAfter(hwnd);
  return TRUE;
}

LRESULT ShowOnOwnThread(HWND hwnd, int command_value) {
  std::optional<ShowCommand> command = CommandOf(command_value);
  if (!command) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The work area is the view's; asked before the lock is taken.
  platform::user::Display display = CurrentDisplay();
  State& state = State::Get();
  bool was_visible = false;
  bool top_level = false;
  bool was_active = false;
  RECT target{};
  DWORD target_style = 0;
  bool placement_changes = false;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return FALSE;
    was_visible = (window->style & WS_VISIBLE) != 0;
    if (!command->show) {
      if (!was_visible) return FALSE;
    } else {
      top_level = IsTopLevel(*window);
      was_active = window->queue && window->queue->active == hwnd;
      RECT parent_area = top_level ? display.work_area
                                   : RECT{0, 0, window->parent->client.right - window->parent->client.left,
                                          window->parent->client.bottom - window->parent->client.top};
      if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->normal = window->rect;
      target_style = PlacementStyle(command->placement, window->style);
      target = PlacedRect(*window, command->placement, parent_area);
      placement_changes = target_style != window->style || target.left != window->rect.left ||
                          target.top != window->rect.top || target.right != window->rect.right ||
                          target.bottom != window->rect.bottom;
      if (was_visible && !placement_changes) return TRUE;
    }
  }
  if (!command->show) {
    HideOnOwnThread(hwnd);
    return TRUE;
  }

  if (!was_visible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return was_visible;
    window->style = (window->style & WS_VISIBLE) | (target_style & ~WS_VISIBLE);
  }
  const bool activate = command->activate && top_level;
  UINT flags = SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER) |
               (placement_changes ? 0 : SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, flags);
  if (command->placement == Placement::kMinimized && !command->activate && was_active) ActivateAfter(hwnd);
  return was_visible;
}

LRESULT EnableOnOwnThread(HWND hwnd, bool enable) {
  State& state = State::Get();
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return FALSE;
    bool disabled = (window->style & WS_DISABLED) != 0;
    if (disabled != enable) return disabled;  // no change
  }
  if (!enable) Send(hwnd, WM_CANCELMODE, 0, 0);
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return enable;
    if (enable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
  }
  NotifyChanged(hwnd, platform::user::kWindowStyle);
  if (!enable) DropFocusFrom(hwnd);
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return enable;  // it was disabled exactly when it is being enabled
}

// A question about a window's own style bits.
BOOL HasStyle(HWND hwnd, DWORD bits) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hwnd);
  if (!window) return FALSE;
  return (window->style & bits) == bits;
}

}  // namespace

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  std::optional<LRESULT> result = RunOnWindowThread(hWnd, [=] { return ShowOnOwnThread(hWnd, nCmdShow); });
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(*result);
}

extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  std::optional<LRESULT> result = RunOnWindowThread(hWnd, [=] { return EnableOnOwnThread(hWnd, bEnable != FALSE); });
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(*result);
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return FALSE;
  return (window->style & WS_DISABLED) == 0;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hWnd);
  return window && IsVisibleLocked(*window);
}

extern "C" BOOL WINAPI IsIconic(HWND hWnd) { return HasStyle(hWnd, WS_MINIMIZE); }

extern "C" BOOL WINAPI IsZoomed(HWND hWnd) { return HasStyle(hWnd, WS_MAXIMIZE); }
