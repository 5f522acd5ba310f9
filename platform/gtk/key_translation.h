// A key of the GTK window as the messages Win32 posts for it.
//
//   Shift (either)      WM_KEYDOWN / WM_KEYUP VK_SHIFT: the model keeps it
//                       down between the two, so Shift+Tab moves back
//   Tab (Shift+Tab too), Enter, Escape, Space, Backspace, the arrows, Home,
//   End, Delete         WM_KEYDOWN with the virtual key (the loop's
//                       TranslateMessage adds WM_CHAR for those that have a
//                       character), WM_KEYUP on release
//   any other key that gives a character (a capital with Shift held)
//                       WM_CHAR with the character, one message a UTF-16
//                       code unit, on the press only
#pragma once

#include <vector>

#include "gtk_headers.h"

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::gtk {

struct KeyMessage {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool operator==(const KeyMessage&) const = default;
};

std::vector<KeyMessage> TranslateKey(guint keyval, bool down);

}  // namespace platform::gtk
