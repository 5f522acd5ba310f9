// NB: the layer has no window system yet. Until it has, the system's window
// calls below answer that there is no active window, so IsPaintCaller() is
// FALSE; the walk itself is complete and works unchanged once the layer
// answers GetActiveWindow, GetParent and GetWindowTextW.
#include "paint_caller.h"

#include <string_view>

namespace caddow {
namespace {

constexpr int kTitleChars = 260;
constexpr std::u16string_view kPaintTitleEndings[] = {u" - ペイント", u" - ﾍﾟｲﾝﾄ", u" - Paint"};

bool HasPaintTitle(const WindowQueries& windows, HWND window) {
  WCHAR title[kTitleChars] = {};
  int length = windows.title(window, title, kTitleChars);
  if (length <= 0) return false;
  std::u16string_view text(title, static_cast<std::size_t>(length < kTitleChars ? length : kTitleChars - 1));
  for (std::u16string_view ending : kPaintTitleEndings) {
    if (text.ends_with(ending)) return true;
  }
  return false;
}

// ---- Stand-ins for the window calls (see the top of this file) ----

HWND NoActiveWindow() { return nullptr; }
HWND NoParent(HWND) { return nullptr; }
int NoTitle(HWND, LPWSTR text, int max_chars) {
  if (text != nullptr && max_chars > 0) text[0] = u'\0';
  return 0;
}

constexpr WindowQueries kSystemWindows{&NoActiveWindow, &NoParent, &NoTitle};

}  // namespace

BOOL IsPaintCaller(const WindowQueries& windows) {
  HWND active = windows.active_window();
  if (active == nullptr) return FALSE;
  for (HWND window = windows.parent(active); window != nullptr; window = windows.parent(window)) {
    if (HasPaintTitle(windows, window)) return TRUE;
  }
  return FALSE;
}

BOOL IsPaintCaller() { return IsPaintCaller(kSystemWindows); }

}  // namespace caddow
