// Loading the GTK view at the first visible window (display_view.h).
#include "display_view_start.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/user/display_view.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "platform/user/window_styles.h"
#include "platform/user/window_view.h"
#include "user_script_player.h"

namespace platform::user {
namespace {

constexpr char kViewLibrary[] = "libplatform_gtk.so";

std::atomic<bool> g_wanted{false};
std::atomic<bool> g_started{false};
std::once_flag g_start_once;
// What the started view put in force, and its end.
MessageBoxProvider* g_boxes = nullptr;
EndDisplayViewFunction g_end = nullptr;

// This library's folder, where the view library is built and installed.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&UseDisplayWhenShown), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void StartView() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  const std::string path = OwnFolder() + "/" + kViewLibrary;
  // RTLD_NODELETE: GTK's thread-local storage and threads outlive any
  // dlclose, so the view is never unmapped (the library is linked so too).
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) {
    std::fprintf(stderr, "display: the view does not load (%s); windows stay headless\n", dlerror());
    return;
  }
  auto start = reinterpret_cast<StartDisplayViewFunction>(dlsym(library, kStartDisplayViewEntry));
  WindowView* view = nullptr;
  MessageBoxProvider* boxes = nullptr;
  if (!start || !start(display, &view, &boxes) || !view) {
    std::fprintf(stderr, "display: display %s does not open; windows stay headless\n", display);
    return;
  }
  if (boxes && !CurrentMessageBoxProvider()) {
    SetMessageBoxProvider(boxes);
    g_boxes = boxes;
  }
  g_end = reinterpret_cast<EndDisplayViewFunction>(dlsym(library, kEndDisplayViewEntry));
  SetWindowView(view);
  g_started.store(true);
}

}  // namespace

bool UseDisplayWhenShown() {
  const char* display = std::getenv("DISPLAY");
  const bool named = display && *display;
  g_wanted.store(named);
  // Without a display, a test may have named the person at the screen.
  if (!named) internal::StartUserScriptIfNamed();
  return named;
}

bool DisplayViewStarted() { return g_started.load(); }

bool StartDisplayViewNow() {
  if (!g_wanted.load()) return false;
  std::call_once(g_start_once, StartView);
  return g_started.load();
}

bool DisplayViewWanted() { return g_wanted.load(); }

bool EndDisplayView() {
  if (!g_started.exchange(false)) return false;
  // Headless from here: a window or a box after the end waits for no view.
  SetWindowView(nullptr);
  if (g_boxes && CurrentMessageBoxProvider() == g_boxes) SetMessageBoxProvider(nullptr);
  g_boxes = nullptr;
  if (g_end && g_end()) return true;
  // Left running: it may still draw while the process ends.
  std::fprintf(stderr, "display: the view did not end within its limit\n");
  return false;
}

namespace internal {

void StartDisplayViewFor(HWND window) {
  if (!g_wanted.load() || g_started.load()) return;
  if (!IsWindowVisible(window) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return;
  std::call_once(g_start_once, StartView);
}

void StartDisplayViewForDialog(DWORD style) {
  if (!g_wanted.load() || g_started.load() || (style & WS_CHILD)) return;
  std::call_once(g_start_once, StartView);
}

}  // namespace internal
}  // namespace platform::user
