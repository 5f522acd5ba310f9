// The non-client parts of a window.
#include "window_frame.h"

#include <algorithm>

#include "message_delivery.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_styles.h"

namespace platform::user::internal {

FrameInsets FrameOf(DWORD style, DWORD ex_style, bool has_menu, bool with_scroll_bars) {
  FrameInsets insets;
  auto grow = [&insets](LONG x, LONG y) {
    insets.left += x;
    insets.right += x;
    insets.top += y;
    insets.bottom += y;
  };
  // The frame: a sizing frame wins over a dialog frame, which wins over a border.
  if (style & WS_THICKFRAME) {
    grow(GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME));
  } else if ((ex_style & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
    grow(GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME));
  } else if (style & WS_BORDER) {
    grow(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    insets.top += GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (has_menu) insets.top += GetSystemMetrics(SM_CYMENU);
  if (ex_style & WS_EX_CLIENTEDGE) grow(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  if (ex_style & WS_EX_STATICEDGE) grow(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  if (with_scroll_bars) {
    if (style & WS_VSCROLL) insets.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return insets;
}

void UpdateClientArea(HWND hwnd) {
  State& state = State::Get();
  RECT rect{};
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return;
    rect = window->rect;
  }
  RECT client = rect;
  CallProcedure(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hwnd);
  if (!window) return;
  // Kept relative to the window's corner and never outside the window.
  LONG width = window->rect.right - window->rect.left;
  LONG height = window->rect.bottom - window->rect.top;
  window->client.left = std::clamp<LONG>(client.left - rect.left, 0, width);
  window->client.top = std::clamp<LONG>(client.top - rect.top, 0, height);
  window->client.right = std::clamp<LONG>(client.right - rect.left, window->client.left, width);
  window->client.bottom = std::clamp<LONG>(client.bottom - rect.top, window->client.top, height);
}

}  // namespace platform::user::internal
