#include "paint_caller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_focus.h"

namespace caddow {
namespace {

// A window tree for the check: window i (handle i + 1) has a title and a
// parent index (-1: none); the active window is given by index.
struct FakeWindow {
  std::u16string title;
  int parent;
};
const std::vector<FakeWindow>* g_windows = nullptr;
int g_active = -1;

HWND Handle(int index) { return index < 0 ? nullptr : reinterpret_cast<HWND>(static_cast<std::uintptr_t>(index + 1)); }
int Index(HWND window) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(window)) - 1; }

// GetWindowTextW: at most max_chars - 1 characters and a terminator, the
// count copied.
int FakeTitle(HWND window, LPWSTR text, int max_chars) {
  const std::u16string& title = (*g_windows)[static_cast<std::size_t>(Index(window))].title;
  int copied = std::min(static_cast<int>(title.size()), max_chars - 1);
  std::copy(title.begin(), title.begin() + copied, text);
  text[copied] = u'\0';
  return copied;
}

constexpr WindowQueries kFakeWindows{
    [] { return Handle(g_active); },
    [](HWND window) { return Handle((*g_windows)[static_cast<std::size_t>(Index(window))].parent); },
    &FakeTitle,
};

TEST(IsPaintCaller, LooksForPaintAmongTheOwnersOfTheActiveWindow) {
  struct Case {
    const char* name;
    std::vector<FakeWindow> windows;  // window 0 is the active one
    bool paint;
  };
  const std::u16string long_title = std::u16string(300, u'x') + u" - Paint";
  const Case cases[] = {
      {"the print dialog's owner is Paint", {{u"Print", 1}, {u"Untitled - Paint", -1}}, true},
      {"an owner further up", {{u"Print", 1}, {u"Options", 2}, {u"無題 - ペイント", -1}}, true},
      {"half-width katakana", {{u"Print", 1}, {u"無題 - ﾍﾟｲﾝﾄ", -1}}, true},
      {"the active window itself does not count", {{u"Untitled - Paint", 1}, {u"Desktop", -1}}, false},
      {"the title must end in the name", {{u"Print", 1}, {u"Paint - Untitled", -1}}, false},
      {"no owner at all", {{u"Untitled - Paint", -1}}, false},
      {"a title read into 260 characters loses its ending", {{u"Print", 1}, {long_title, -1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_windows = &c.windows;
    g_active = 0;
    EXPECT_EQ(IsPaintCaller(kFakeWindows), c.paint ? TRUE : FALSE);
  }
  g_active = -1;
  EXPECT_FALSE(IsPaintCaller(kFakeWindows)) << "no active window";
  g_windows = nullptr;
}

// The same check on the window calls themselves: Paint's main window owns
// its print dialog, a popup, which is the active window while the settings
// are asked for.
TEST(IsPaintCaller, AsksTheWindowsOfThisThread) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.lpszClassName = u"PaintCallerTest";
  ASSERT_NE(RegisterClassW(&window_class), 0) << GetLastError();
  HWND paint = CreateWindowExW(0, u"PaintCallerTest", u"Untitled - Paint", WS_OVERLAPPED, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(paint, nullptr) << GetLastError();
  HWND print = CreateWindowExW(0, u"PaintCallerTest", u"Print", WS_POPUP, 0, 0, 320, 240, paint, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(print, nullptr) << GetLastError();

  SetActiveWindow(print);
  EXPECT_TRUE(IsPaintCaller()) << "the print dialog's owner is Paint";
  SetActiveWindow(paint);
  EXPECT_FALSE(IsPaintCaller()) << "Paint's own window has no owner";
  SetWindowTextW(paint, u"Untitled - Notepad");
  SetActiveWindow(print);
  EXPECT_FALSE(IsPaintCaller()) << "another program's dialog";

  DestroyWindow(print);
  DestroyWindow(paint);
  EXPECT_FALSE(IsPaintCaller()) << "no active window";
}

}  // namespace
}  // namespace caddow
