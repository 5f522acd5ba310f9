// The focus and activation moves that hiding and destroying a window make
// (window.h, DestroyWindow step 2 and ShowWindow). Lock not held.
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// When the calling thread's focus is on `hwnd` or inside it, moves it to the
// parent of a child window, or to no window for a top-level one.
void MoveFocusOutOf(HWND hwnd);

// When the calling thread's focus is on `hwnd` or inside it, it goes to no
// window (EnableWindow disabling it).
void DropFocusFrom(HWND hwnd);

// Hands activation on from `hwnd`: to its owner when that is a visible,
// enabled, restored window of the calling thread, else to no window.
void ActivateAfter(HWND hwnd);

}  // namespace platform::user::internal
