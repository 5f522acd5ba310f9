// Telling the view in force what changed; the lock must not be held.
#pragma once

#include <optional>
#include <string_view>

#include "platform/user/window_view.h"

namespace platform::user::internal {

void NotifyCreated(HWND window);
void NotifyChanged(HWND window, unsigned changes);
void NotifyDestroyed(HWND window);

// The calling thread is about to wait for its next message.
void NotifyIdle();

// The base units of a dialog font: the view's, or nullopt for the model's.
std::optional<SIZE> ViewDialogBaseUnits(std::u16string_view face, WORD point_size);

// Whether a view shows the windows (else the run is headless).
bool ViewInForce();

// The display of the view in force, or the headless one.
Display CurrentDisplay();

}  // namespace platform::user::internal
