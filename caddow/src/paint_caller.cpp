// IsPaintCaller: the walk up from the active window, on the window calls
// or on a caller's stand-ins for them.
#include "paint_caller.h"

#include <string_view>

#include "platform/user/window.h"
#include "platform/user/window_focus.h"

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

// The window calls themselves.
constexpr WindowQueries kSystemWindows{&GetActiveWindow, &GetParent, &GetWindowTextW};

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
