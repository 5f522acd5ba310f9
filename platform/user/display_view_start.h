// Starting the display's view at the first visible window (display_view.h).
#pragma once

#include "platform/user/window_types.h"

namespace platform::user::internal {

// Starts the view, once, when a display was asked for and `window` is a
// visible top-level window. The lock must not be held.
void StartDisplayViewFor(HWND window);

// Starts the view, once, when a display was asked for and a top-level dialog
// of `style` is about to be made: its dialog units are those of the font the
// display draws it in, so the view must be there to measure it. A program's
// first window is often such a dialog (a property sheet's frame, made and
// filled with its first page before it is shown). The lock must not be held.
void StartDisplayViewForDialog(DWORD style);

}  // namespace platform::user::internal
