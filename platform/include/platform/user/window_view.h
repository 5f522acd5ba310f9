// The view: what shows the window model to a person, and what the model asks
// of the display.
//
// The window core (windows, messages, timers) is the model and knows no
// toolkit. A view is told, after the fact, what changed in the model and
// shows it; input it takes from the person goes back into the model as the
// messages Windows would send (PostMessageW, SendMessageW: key presses as
// WM_KEYDOWN and WM_CHAR, clicks as the messages of the control clicked).
// Code written on the window calls never asks which view it runs in.
//
// With no view in force the model runs headless: nothing is shown, the
// display is the headless one of system_metrics.h, and message boxes are
// whatever the message-box provider makes of them (message_box.h). The
// later GTK view and the headless run share every line of the model.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::user {

// What changed about a window (WindowView::WindowChanged); several at once.
enum WindowChange : unsigned {
  kWindowText = 1u << 0,
  kWindowStyle = 1u << 1,  // style or extended style, enabled and visible included
  kWindowPlacement = 1u << 2,
  kWindowZOrder = 1u << 3,
  kWindowActivation = 1u << 4,
  kWindowFocus = 1u << 5,
};

// The screen and its work area, in pixels.
struct Display {
  SIZE screen;
  RECT work_area;
};

// The headless display: 1920 x 1080, all of it work area.
inline constexpr Display kHeadlessDisplay{{1920, 1080}, {0, 0, 1920, 1080}};

// A view. The model calls it on the thread that made the change, with no lock
// held, after the change; a view that draws on a thread of its own takes
// what it needs through the window calls.
class WindowView {
 public:
  virtual ~WindowView() = default;
  // A window exists and has answered WM_CREATE (it is not shown yet).
  virtual void WindowCreated(HWND window) = 0;
  // `changes` is a set of WindowChange bits.
  virtual void WindowChanged(HWND window, unsigned changes) = 0;
  // A window is gone: its handle is no longer valid.
  virtual void WindowDestroyed(HWND window) = 0;
  // The display the windows are shown on.
  virtual Display GetDisplay() = 0;
  // The calling thread has handled every message it had and is about to
  // wait for the next: a view that gathers the state of that thread's
  // windows (a control's check, lines, selection and position change
  // without a notification) reads it now, on the windows' own thread.
  virtual void QueueIdle() {}
  // The base units (average character width, cell height, in pixels) of a
  // dialog font as the display draws it; nullopt keeps the model's own.
  virtual std::optional<SIZE> DialogBaseUnits(std::u16string_view /*face*/, WORD /*point_size*/) {
    return std::nullopt;
  }
};

// Puts a view in force for the whole process; null goes back to headless.
// The caller keeps the view alive while it is in force.
void SetWindowView(WindowView* view);

}  // namespace platform::user
