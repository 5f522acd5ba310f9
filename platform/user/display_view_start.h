// Starting the display's view at the first visible window (display_view.h).
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// Starts the view, once, when a display was asked for and `window` is a
// visible top-level window. The lock must not be held.
void StartDisplayViewFor(HWND window);

}  // namespace platform::user::internal
