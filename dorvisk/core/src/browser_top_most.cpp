/*
 * Starts the browser on a URL and brings the window that shows the device's page to the front.
 * SitePrefixOfUrl gives the text a window's location must contain, and BrowserCommandLine builds
 * the quoted command. IEBrowserTopMost counts the shell windows, launches the process, and polls
 * until the count rises. It then waits for the last window to finish loading and checks it first;
 * failing that, it scans the windows from last to first. The two-argument overload runs the same
 * steps with a NoShellWindows collection.
 */
#include "dorvisk/browser_top_most.h"

#include <chrono>

#include "brimlet/utilities.h"
#include "dorvisk/program_log.h"
#include "dorvisk/text_utilities.h"
#include "dorvisk/version_information.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/user/window_geometry.h"

namespace dorvisk {
namespace {

constexpr char kFunction[] = "IEBrowserTopMost";
// Each of the two waits below polls at this step and gives up after kWaitMs, so the whole call can
// wait about 60 seconds.
constexpr DWORD kPollMs = 100;
constexpr DWORD kWaitMs = 30000;
constexpr int kReadyStateComplete = 4;
// Browsers whose GetMajorMinor value is at least this get -noframemerging on their command line.
constexpr WORD kFrameMergingVersion = 0x0800;

// Logs the text with this file's name and the macro's line, under kFunction.
#define LOG_FAILURE(text) LogPrintfAt(__FILE__, __LINE__, kFunction, u"%s\n", text)

DWORD ElapsedMs(ULONGLONG start) { return static_cast<DWORD>(GetTickCount64() - start); }

// Topmost and at once not topmost around the foreground call, so the window
// comes to the front without staying above every other.
void BringToFront(HWND window) {
  // Position and size are kept, so each call only changes the z-order.
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  SetForegroundWindow2(window);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
}

// Both matches ignore case: the window's executable path must contain iexplore.exe and its
// location must contain the site prefix.
bool IsDevicePage(const ShellBrowserWindow& item, const std::u16string& site) {
  return FindTextNoCase(item.full_name.c_str(), u"iexplore.exe") != nullptr &&
         FindTextNoCase(item.location.c_str(), site.c_str()) != nullptr;
}

}  // namespace

std::u16string SitePrefixOfUrl(std::u16string_view url) {
  std::u16string site(url);
  const std::size_t colon = site.rfind(u':');
  if (colon != std::u16string::npos && colon > 0) site = site.substr(0, colon) + u"/";
  const std::size_t slash = site.rfind(u'/');
  if (slash != std::u16string::npos && slash > 0) site.resize(slash);
  return site;
}

// Example: browser B, URL U and a version at or above kFrameMergingVersion give "\"B\"
// -noframemerging \"U\"".
std::u16string BrowserCommandLine(std::u16string_view browser, std::u16string_view url, WORD version) {
  std::u16string line = u"\"" + std::u16string(browser) + u"\" ";
  if (version >= kFrameMergingVersion) line += u"-noframemerging ";
  line += u"\"" + std::u16string(url) + u"\"";
  return line;
}

void IEBrowserTopMost(LPCWSTR browser, LPCWSTR url, ShellWindowCollection& windows) {
  const std::u16string_view browser_path = browser ? std::u16string_view(browser) : std::u16string_view();
  const std::u16string_view address = url ? std::u16string_view(url) : std::u16string_view();
  CVersionInformation version;
  version.Read(browser);
  LogPrintfFunc(kFunction, u"Start param lpszBrowserName=%s, lpszURL=%s\n", browser_path, address);
  const std::u16string site = SitePrefixOfUrl(address);
  LogPrintfFunc(kFunction, u"sURL=%s\n", site);

  // Taken before the launch, so a new window shows up as a count above this one.
  const long start_count = windows.Count();
  LogPrintfFunc(kFunction, u"Explore数=%d\n", static_cast<int>(start_count));

  // The browser is started from an argument list rebuilt by the platform's
  // command-line rules, so the quotes keep a URL with blanks one argument.
  std::u16string command = BrowserCommandLine(browser_path, address, version.GetMajorMinor());
  LogPrintfFunc(kFunction, u"CommandLine=%s\n", command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command-line buffer, which is why command is a mutable
  // string and not a view.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                      &startup, &process)) {
    LOG_FAILURE(u"CreateProcessでエラー");
    return;
  }
  // Only the new windows are watched, so both handles are closed at once.
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  // Waits on the platform's clock, in steps of 100 ms, for a new window.
  const ULONGLONG started = GetTickCount64();
  long count = windows.Count();
  while (count <= start_count) {
    if (ElapsedMs(started) >= kWaitMs) {
      LOG_FAILURE(u"起動中のExplore数チェックでタイムアウトした");
      break;
    }
    Sleep(kPollMs);
    count = windows.Count();
    LogPrintfFunc(kFunction, u"Explore数=%d (%dms)\n", static_cast<int>(count), static_cast<int>(ElapsedMs(started)));
  }
  // A timeout alone does not stop the search: any existing windows are still scanned. Only an
  // empty collection gives up here.
  if (count == 0) {
    LOG_FAILURE(u"新たに立ちあがらなかった");
    return;
  }

  std::optional<ShellBrowserWindow> found;
  // The last item is taken as the newest. The ready loop fetches it again on each poll, and stops
  // early if the fetch fails.
  if (std::optional<ShellBrowserWindow> newest = windows.Item(count - 1)) {
    BringToFront(newest->window);
    const ULONGLONG ready_start = GetTickCount64();
    while (newest && newest->ready_state != kReadyStateComplete) {
      if (ElapsedMs(ready_start) >= kWaitMs) {
        LOG_FAILURE(u"新たに立ちあっがったIEが落ち着くまで待つでタイムアウトした");
        break;
      }
      Sleep(kPollMs);
      newest = windows.Item(count - 1);
    }
    if (newest && IsDevicePage(*newest, site)) found = newest;
  } else {
    LOG_FAILURE(u"pIShellWindows->Item(Dispatchの取得)でエラー");
  }
  // Runs only when the newest window was not the device page; the first match from the end wins.
  for (long index = count - 1; !found && index >= 0; --index) {
    std::optional<ShellBrowserWindow> item = windows.Item(index);
    if (item && IsDevicePage(*item, site)) found = item;
  }
  if (!found) {
    LOG_FAILURE(u"IEが見つからなかったのでエラー");
    return;
  }
  BringToFront(found->window);
}

// Uses a NoShellWindows collection for the window list.
void IEBrowserTopMost(LPCWSTR browser, LPCWSTR url) {
  NoShellWindows windows;
  IEBrowserTopMost(browser, url, windows);
}

}  // namespace dorvisk
