// Whether the document settings are asked for by the Paint program: Paint
// prints through a dialog it owns, so the print dialog's owners carry its
// title. The rendering plug-in scales the page differently for Paint's jobs
// (settings offset 104, which the document-properties entry fills from
// IsPaintCaller when it reads the settings without a property sheet).
#pragma once

#include "platform/base/types.h"

namespace caddow {

// The three window calls the check makes, as GetActiveWindow, GetParent and
// GetWindowTextW answer them.
struct WindowQueries {
  HWND (*active_window)();
  HWND (*parent)(HWND window);
  int (*title)(HWND window, LPWSTR text, int max_chars);
};

// IsPaintCaller walks up the parent chain from the parent of the active
// window (the active window itself does not count) and answers TRUE at the
// first window whose title, read into 260 characters, ends with " - ペイント",
// " - ﾍﾟｲﾝﾄ" or " - Paint". FALSE without an active window or when no
// owner has such a title.
BOOL IsPaintCaller(const WindowQueries& windows);
BOOL IsPaintCaller();

}  // namespace caddow
