// A person at the X display, for tests: the windows a program shows, found
// and driven with xdotool, and their pictures taken with ImageMagick's
// import, as someone at the desktop sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform::testing {

struct XWindow {
  std::string id;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The visible top-level windows whose class is `window_class`.
std::vector<std::string> VisibleWindows(const std::string& window_class);

// Waits for a visible window of the class that is none of `known` (and,
// when `title` is given, has exactly that title), and answers it with its
// place and size (an empty id when none came within a minute: a bound on a
// hang).
XWindow WaitForNewWindow(const std::string& window_class, const std::set<std::string>& known,
                         const std::string& title = "");
// Waits until `window` is no longer visible; false after a minute.
bool WaitUntilGone(const std::string& window_class, const XWindow& window);

// Input focus to the window, then the keys (xdotool key names) or the text.
void PressKeys(const XWindow& window, const std::vector<std::string>& keys);
void TypeText(const XWindow& window, const std::string& text);
// A click of mouse button 1 at a point of the window.
void ClickAt(const XWindow& window, int x, int y);
// The window's close box pressed, as the window manager tells the program
// of it (WM_DELETE_WINDOW); false when the message could not be sent.
bool PressCloseBox(const XWindow& window);

// The window's picture, kept as a PNG file at `path`, and its pixels.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows top down
  bool Dark(int x, int y) const;  // every channel below 0x50
  int DarkPixels(int left, int top, int right, int bottom) const;
};
Screenshot TakeScreenshot(const XWindow& window, const std::string& path);
// The same once the window's drawing has settled: two pictures in a row
// alike (a bound of twenty tries).
Screenshot TakeSettledScreenshot(const XWindow& window, const std::string& path);
// Settled pictures until one shows what `shows` looks for (for a program
// that draws slowly, a busy machine's sanitizer build; a bound of a minute on
// one that never does); the last one taken.
Screenshot WaitForPicture(const XWindow& window, const std::string& path,
                          const std::function<bool(const Screenshot&)>& shows);

}  // namespace platform::testing
