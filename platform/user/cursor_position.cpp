// The mouse pointer's position: one point of the window core, kept on the
// screen.
#include <algorithm>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_view.h"
#include "user_state.h"
#include "window_view_calls.h"

using namespace platform::user::internal;

extern "C" BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  *lpPoint = state.cursor;
  return TRUE;
}

extern "C" BOOL WINAPI SetCursorPos(int X, int Y) {
  // The display is asked before the lock is taken, as every call that asks
  // the view does.
  platform::user::Display display = CurrentDisplay();
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  state.cursor.x = std::clamp<LONG>(X, 0, std::max<LONG>(display.screen.cx - 1, 0));
  state.cursor.y = std::clamp<LONG>(Y, 0, std::max<LONG>(display.screen.cy - 1, 0));
  return TRUE;
}
