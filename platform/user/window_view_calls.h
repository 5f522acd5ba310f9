// Telling the view in force what changed; the lock must not be held.
#pragma once

#include "platform/user/window_view.h"

namespace platform::user::internal {

void NotifyCreated(HWND window);
void NotifyChanged(HWND window, unsigned changes);
void NotifyDestroyed(HWND window);

// Whether a view shows the windows (else the run is headless).
bool ViewInForce();

// The display of the view in force, or the headless one.
Display CurrentDisplay();

}  // namespace platform::user::internal
