// The person at the X display (x_desktop.h).
#include "x_desktop.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "run_program.h"

namespace platform::testing {
namespace {

// How often the windows are looked at, and for how long at most.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
// With 600 looks 100 ms apart, each wait lasts about 60 seconds at most.
constexpr int kLooks = 600;

// Splits program output at newlines and drops empty lines, so a trailing newline or no output adds
// no entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Reads xdotool's KEY=value lines into the window. A key that does not appear leaves its field as
// it was, and a value atoi cannot read becomes 0. Answers false only when xdotool fails.
bool Geometry(XWindow& window) {
  const ProgramResult shell = RunProgram({"xdotool", "getwindowgeometry", "--shell", window.id});
  if (shell.exit_code != 0) return false;
  for (const std::string& line : Lines(shell.output)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") window.x = value;
    if (key == "Y") window.y = value;
    if (key == "WIDTH") window.width = value;
    if (key == "HEIGHT") window.height = value;
  }
  return true;
}

// With --sync, xdotool returns only once the window has the focus, so keys sent next reach it.
void Focus(const XWindow& window) { RunProgram({"xdotool", "windowfocus", "--sync", window.id}); }

}  // namespace

std::vector<std::string> VisibleWindows(const std::string& window_class) {
  return Lines(RunProgram({"xdotool", "search", "--onlyvisible", "--class", window_class}).output);
}

XWindow WaitForNewWindow(const std::string& window_class, const std::set<std::string>& known,
                         const std::string& title) {
  std::vector<std::string> search{"xdotool", "search", "--onlyvisible", "--class", window_class};
  if (!title.empty()) {
    // xdotool matches one pattern: the title alone (the test's display has
    // none but the program's windows).
    search = {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"};
  }
  // Returns the first listed window that is not in `known` and is over one pixel each way; when
  // every look fails, it returns an empty XWindow.
  for (int look = 0; look < kLooks; ++look) {
    for (const std::string& id : Lines(RunProgram(search).output)) {
      if (known.count(id)) continue;
      XWindow window{id};
      // A window mapped a moment ago may not have its size yet; the next
      // look finds it settled.
      if (Geometry(window) && window.width > 1 && window.height > 1) return window;
    }
    std::this_thread::sleep_for(kLookEvery);
  }
  return XWindow{};
}

bool WaitUntilGone(const std::string& window_class, const XWindow& window) {
  for (int look = 0; look < kLooks; ++look) {
    bool visible = false;
    for (const std::string& id : VisibleWindows(window_class)) {
      if (id == window.id) visible = true;
    }
    // A window counts as gone as soon as its id is absent from its class's visible list.
    if (!visible) return true;
    std::this_thread::sleep_for(kLookEvery);
  }
  return false;
}

void PressKeys(const XWindow& window, const std::vector<std::string>& keys) {
  Focus(window);
  std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  RunProgram(argv);
}

void TypeText(const XWindow& window, const std::string& text) {
  Focus(window);
  RunProgram({"xdotool", "type", "--delay", "40", text});
}

void ClickAt(const XWindow& window, int x, int y) {
  // With --window, mousemove takes the point relative to the window's origin.
  RunProgram({"xdotool", "mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "click", "1"});
}

bool Screenshot::Dark(int x, int y) const {
  // A point off the picture counts as not dark, so scans may run past the edges. Pixels are packed
  // RGB rows: in a shot 100 pixels wide, (2, 1) starts at byte (1*100+2)*3 = 306, and dark means
  // every channel is below 0x50.
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return rgb[at] < 0x50 && rgb[at + 1] < 0x50 && rgb[at + 2] < 0x50;
}

// Counts over the half-open box from left to right and from top to bottom, excluding right and
// bottom.
int Screenshot::DarkPixels(int left, int top, int right, int bottom) const {
  int dark = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) dark += Dark(x, y) ? 1 : 0;
  }
  return dark;
}

Screenshot TakeScreenshot(const XWindow& window, const std::string& path) {
  // The pixels are read from a file of this picture's own, which then
  // becomes the kept one: tests running side by side may keep pictures under
  // one name, and none may read another's.
  static std::atomic<unsigned> taken{0};
  // With path shot.png, pid 4242 and the third picture this process took, the file is
  // shot.png.4242.2.png.
  const std::string own = path + "." + std::to_string(getpid()) + "." + std::to_string(taken++) + ".png";
  Screenshot shot;
  if (RunProgram({"import", "-window", window.id, own}).exit_code != 0) {
    std::remove(own.c_str());
    return shot;
  }
  const ProgramResult size = RunProgram({"identify", "-format", "%w %h", own});
  std::istringstream(size.output) >> shot.width >> shot.height;
  const ProgramResult pixels = RunProgram({"convert", own, "-depth", "8", "rgb:-"});
  shot.rgb.assign(pixels.output.begin(), pixels.output.end());
  // The picture is kept under `path` whatever the size check below finds; when the rename fails,
  // the own file is removed instead.
  if (std::rename(own.c_str(), path.c_str()) != 0) std::remove(own.c_str());
  // Output whose byte count is not width*height*3, as when identify or convert fails, yields an
  // empty screenshot of zero size.
  if (shot.rgb.size() != static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3) {
    shot = Screenshot{};
  }
  return shot;
}

Screenshot TakeSettledScreenshot(const XWindow& window, const std::string& path) {
  Screenshot last = TakeScreenshot(window, path);
  // Takes up to 20 more pictures 100 ms apart and returns the first that equals the one before it,
  // or the last after about two seconds.
  for (int look = 0; look < 20; ++look) {
    std::this_thread::sleep_for(kLookEvery);
    Screenshot next = TakeScreenshot(window, path);
    if (next.width == last.width && next.height == last.height && next.rgb == last.rgb) return next;
    last = std::move(next);
  }
  return last;
}

Screenshot WaitForPicture(const XWindow& window, const std::string& path,
                          const std::function<bool(const Screenshot&)>& shows) {
  // The deadline bounds the waits between settled pictures. The last picture is returned whether
  // or not `shows` holds, so the caller must check it again.
  const auto until = std::chrono::steady_clock::now() + kLookEvery * kLooks;
  Screenshot shot = TakeSettledScreenshot(window, path);
  while (!shows(shot) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kLookEvery);
    shot = TakeSettledScreenshot(window, path);
  }
  return shot;
}

}  // namespace platform::testing
