// IEBrowserTopMost: opens the device's login page in a browser of its own and
// brings the browser's window to the front.
//
// The browser is started as "<browser>" "<url>" ("-noframemerging" between
// them for Internet Explorer 8 and later). Its window is then looked for in
// the shell's collection of browser windows: a window whose program is
// iexplore.exe and whose page lies on the device's site. That collection is
// Internet Explorer's; on this platform it holds no window
// (NoShellWindows), so the browser opens the page where the desktop puts it,
// the wait for a new window ends after 30 s on the platform's clock, and the
// log says that no new window came up.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace dorvisk {

// One browser window of the shell's collection.
struct ShellBrowserWindow {
  std::u16string full_name;  // the browser program's path
  std::u16string location;   // the page's address
  int ready_state = 0;       // 4: the page is complete
  HWND window = nullptr;
};

// The shell's collection of browser windows.
class ShellWindowCollection {
 public:
  virtual ~ShellWindowCollection() = default;
  virtual long Count() = 0;
  // The window at `index`, read afresh; nullopt when the collection returns
  // no item or the item is no web browser.
  virtual std::optional<ShellBrowserWindow> Item(long index) = 0;
};

// The collection of this platform: always empty.
class NoShellWindows final : public ShellWindowCollection {
 public:
  long Count() override { return 0; }
  std::optional<ShellBrowserWindow> Item(long) override { return std::nullopt; }
};

// The address's scheme and host: cut before the last ':' (not the first
// character) and append '/', then cut before the last '/' (not the first
// character). "http://10.0.0.5:80/FAXLOGIN.HTM?A=1" gives "http://10.0.0.5".
std::u16string SitePrefixOfUrl(std::u16string_view url);

// The browser's command line for its version ((major << 8) | minor).
std::u16string BrowserCommandLine(std::u16string_view browser, std::u16string_view url, WORD version);

// Starts `browser` on `url` and brings its window to the front, looking in
// `windows`. Blocks for up to two waits of 30 s; every failure is logged and
// the started browser is left running.
void IEBrowserTopMost(LPCWSTR browser, LPCWSTR url, ShellWindowCollection& windows);
// The same with this platform's collection.
void IEBrowserTopMost(LPCWSTR browser, LPCWSTR url);

}  // namespace dorvisk
