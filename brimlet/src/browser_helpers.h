// The inside of the browser helpers: the command line LunchProcessActive
// starts, and the browser window it looks for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace brimlet {

// "\"<application>\" \"<argument>\"", read back by CommandLineToArgvW's rules
// as exactly these two arguments. An argument that those two quotes would
// not keep whole (one holding a quote, or ending in a backslash, which would
// escape the closing quote) is quoted by the rules instead, so that no
// argument can add another. nullopt for an application path holding a
// quote, which a program name cannot carry.
std::optional<std::u16string> BrowserCommandLine(std::u16string_view application, std::u16string_view argument);

// A top-level window as the browser search sees it.
struct WindowInfo {
  HWND window;
  std::u16string_view class_name;
  std::u16string_view text;
};

// GetIEHandleProc's test: the first window whose class begins with
// "IEFrame" and whose text begins (in any case) with one of the browser
// titles of the device's pages; null when there is none.
HWND FindBrowserWindow(std::span<const WindowInfo> windows);

}  // namespace brimlet
