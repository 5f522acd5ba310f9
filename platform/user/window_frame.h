// The non-client parts of a window (window_geometry.h lists them), and the
// client area a window's procedure makes of its rectangle.
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// How far the client area lies inside the window rectangle on each side.
struct FrameInsets {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// The frame, caption, menu bar and client edges; with_scroll_bars adds the
// scroll bars (WM_NCCALCSIZE does, AdjustWindowRectEx does not).
FrameInsets FrameOf(DWORD style, DWORD ex_style, bool has_menu, bool with_scroll_bars);

// Sends WM_NCCALCSIZE with the window's rectangle and keeps the client
// rectangle the procedure leaves. Lock not held.
void UpdateClientArea(HWND hwnd);

}  // namespace platform::user::internal
