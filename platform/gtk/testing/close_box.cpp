// The close box of a window (x_desktop.h): what a window manager sends when
// the person clicks it. The test's display runs no window manager, so the
// test sends the same client message itself.
#include <X11/Xlib.h>

#include <cstdlib>

#include "x_desktop.h"

namespace platform::testing {

bool PressCloseBox(const XWindow& window) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(window.id.c_str(), &end, 10);
  if (window.id.empty() || *end != '\0') return false;
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // ICCCM: a WM_PROTOCOLS message naming WM_DELETE_WINDOW asks the client to
  // close the window; the client decides whether it goes.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

}  // namespace platform::testing
