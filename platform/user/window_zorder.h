// Z order among siblings (window.h, window_geometry.h): where a new window
// goes and where SetWindowPos puts one.
#pragma once

#include "user_state.h"

namespace platform::user::internal {

// Links a new window under its parent: a child at the bottom, a top-level
// window at the top of its group (WS_EX_TOPMOST or not). Lock held.
void LinkNewWindowLocked(Window* parent, Window* window);

// Moves a window to HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or
// behind a sibling; top-level windows owned by it move with it, above it.
// False when `after` is no sibling. Lock held.
bool PlaceWindowLocked(Window* window, HWND after);

}  // namespace platform::user::internal
