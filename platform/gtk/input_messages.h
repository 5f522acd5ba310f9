// What the person does in a GTK window, fed to the model as the messages
// Win32 sends for it. GTK thread only; every message is posted, so the GTK
// thread never waits for the windows' thread.
//
//   mouse button 1 pressed, released, double-clicked over a control
//                       WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK to the
//                       control, at the point in its client area
//   Tab, Enter, Escape, Space, Backspace, the arrows, Home, End, Delete
//                       WM_KEYDOWN with the virtual key to the model's focus
//                       window (the loop's TranslateMessage adds WM_CHAR for
//                       those that have a character), WM_KEYUP on release
//   any other key that gives a character
//                       WM_CHAR with the character (UTF-16, one message a
//                       code unit) to the focus window
//   a combo box's line chosen in its popup
//                       CB_SETCURSEL to it, then WM_COMMAND CBN_SELCHANGE to
//                       its parent
//   the close box       WM_SYSCOMMAND SC_CLOSE
#pragma once

#include "gtk_headers.h"

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::gtk {

// Connects the mouse of a control's widget to `control`.
void FeedMouse(GtkWidget* widget, HWND control);
// Connects the keys and the close box of a top-level window's GtkWindow.
void FeedKeysAndClose(GtkWidget* window, HWND top_level);
// Connects a combo box's choice; answers the handler, blocked while the
// model's own selection is shown.
gulong FeedComboChoice(GtkWidget* combo, HWND control);

}  // namespace platform::gtk
