// The helpers the send dialog uses to show the device's pages in a browser:
// GetDefBrowser, GetExecutable, LunchProcessActive and SetForegroundWindow2.
//
// NB: the layer has no window system yet. Until it has, the window search of
// LunchProcessActive finds nothing (so a browser is started but never
// brought forward) and SetForegroundWindow2 answers that the window is not
// one. The search, its titles and its waiting are kept as they are, so they
// work unchanged once windows can be enumerated: only TopLevelWindows,
// FirstWindowOfThread and MakeTopmost below stand in for the window calls.
#include "browser_helpers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "platform/base/command_line.h"
#include "platform/base/format.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/registry.h"
#include "platform/shell/shell_association.h"

namespace brimlet {
namespace {

// The titles of the device's pages in the browser, each a prefix of the
// window text (any case).
constexpr std::u16string_view kBrowserTitles[] = {
    u"Ostrevin - Windows Internet Explorer",
    u"Message Board - Microsoft Internet Explorer",
    u"registrieren - Microsoft Internet Explorer",
    u"Message Board - Windows Internet Explorer",
};
constexpr std::u16string_view kBrowserClassPrefix = u"IEFrame";
// A browser whose path holds this name is waited for, its window searched
// once a second, for up to two minutes.
constexpr std::u16string_view kWaitedBrowser = u"iexplore";
constexpr int kBrowserWindowTries = 120;
constexpr DWORD kBrowserWindowPauseMs = 1000;

constexpr std::size_t kPathChars = MAX_PATH;
constexpr std::u16string_view kDefaultVerb = u"open";
constexpr std::u16string_view kExe = u".EXE";

// ---- Stand-ins for the window calls (see the top of this file) ----

// EnumWindows with GetClassNameW and GetWindowTextW: there are no windows yet.
std::vector<WindowInfo> TopLevelWindows() { return {}; }
// EnumThreadWindows' first window.
HWND FirstWindowOfThread(DWORD) { return nullptr; }
// SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE).
void MakeTopmost(HWND) {}

// LunchProcessActive's wait for the browser's window: a try a second, and
// once it is there one more second for it to settle before it is raised.
HWND WaitForBrowserWindow() {
  for (int tries = 0; tries < kBrowserWindowTries; ++tries) {
    Sleep(kBrowserWindowPauseMs);
    if (!FindBrowserWindow(TopLevelWindows())) continue;
    Sleep(kBrowserWindowPauseMs);
    HWND window = FindBrowserWindow(TopLevelWindows());
    MakeTopmost(window);
    return window;
  }
  return nullptr;
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The default value of an open key as text, at most `max_chars` characters
// with its terminator; nullopt when it is missing, no text, or longer.
std::optional<std::u16string> ReadDefaultText(HKEY key, std::size_t max_chars) {
  std::vector<WCHAR> buffer(max_chars + 1, 0);
  DWORD type = REG_NONE;
  DWORD bytes = static_cast<DWORD>(max_chars * sizeof(WCHAR));
  if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  return std::u16string(buffer.data());  // the extra character keeps a value without terminator terminated
}

// A registry key that closes itself.
class OpenKey {
 public:
  OpenKey(HKEY parent, const std::u16string& path) {
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The command HTTP URLs open with: HKCR\HTTP\shell names the verb ("open"
// when it names none), and <verb>\command below it holds the command.
std::optional<std::u16string> DefaultBrowserCommand() {
  OpenKey shell(HKEY_CLASSES_ROOT, u"HTTP\\shell");
  if (!shell.get()) return std::nullopt;
  std::u16string verb = ReadDefaultText(shell.get(), kPathChars).value_or(std::u16string());
  if (verb.empty()) verb = kDefaultVerb;
  OpenKey command(shell.get(), verb + u"\\command");
  if (!command.get()) return std::nullopt;
  return ReadDefaultText(command.get(), kPathChars);
}

// The browser's path in a command: the quotes dropped and everything from
// the second one on; an unquoted command whole. Then upper case, cut after
// the first ".EXE" when there is one.
std::u16string BrowserPathOfCommand(std::u16string_view command) {
  std::u16string path;
  int quotes = 0;
  for (char16_t c : command) {
    if (c == u'"') {
      if (++quotes == 2) break;
      continue;
    }
    path += c;
  }
  path = platform::ToUpper(path);
  if (std::size_t exe = path.find(kExe); exe != std::u16string::npos) path.resize(exe + kExe.size());
  return path;
}

}  // namespace

std::optional<std::u16string> BrowserCommandLine(std::u16string_view application, std::u16string_view argument) {
  if (application.find(u'"') != std::u16string_view::npos) return std::nullopt;
  const bool keeps_whole = argument.find(u'"') == std::u16string_view::npos && !argument.ends_with(u'\\');
  if (keeps_whole) return platform::FormatWide(u"\"%s\" \"%s\"", application, argument);
  return platform::FormatWide(u"\"%s\" %s", application, platform::QuoteArgument(argument));
}

HWND FindBrowserWindow(std::span<const WindowInfo> windows) {
  for (const WindowInfo& info : windows) {
    if (!info.class_name.starts_with(kBrowserClassPrefix)) continue;
    for (std::u16string_view title : kBrowserTitles) {
      if (StartsWithIgnoreCase(info.text, title)) return info.window;
    }
  }
  return nullptr;
}

}  // namespace brimlet

extern "C" BOOL WINAPI GetDefBrowser(LPWSTR out) {
  if (!out) return FALSE;
  try {
    std::optional<std::u16string> command = brimlet::DefaultBrowserCommand();
    if (!command) return FALSE;
    std::u16string path = brimlet::BrowserPathOfCommand(*command);
    platform::CopyTruncated({out, brimlet::kPathChars}, path);
    return path.empty() ? FALSE : TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

extern "C" BOOL WINAPI GetExecutable(LPCWSTR extension, LPWSTR out) {
  try {
    if (!extension) {
      brimlet::BkLog(u"GetExecutable() error Ext=nul\n");
      return FALSE;
    }
    const std::u16string_view given = platform::WideView(extension);
    if (given == u".") {
      brimlet::BkLog(u"GetExecutable() error Ext=%s\n", given);
      return FALSE;
    }
    if (!out) return FALSE;
    std::fill_n(out, brimlet::kPathChars, u'\0');
    const std::u16string dotted = given.starts_with(u'.') ? std::u16string(given) : u"." + std::u16string(given);
    DWORD size = brimlet::kPathChars;
    HRESULT result = AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, dotted.c_str(), u"open", out, &size);
    return result == S_OK && out[0] != u'\0' ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

extern "C" void WINAPI LunchProcessActive(LPCWSTR application, LPCWSTR argument) {
  if (!application || !*application) return;
  try {
    const std::u16string_view path = platform::WideView(application);
    std::optional<std::u16string> command = brimlet::BrowserCommandLine(path, platform::WideView(argument));
    if (!command) return;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command->data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &info)) {
      return;
    }
    const bool waited_browser = platform::ToLowerAscii(path).find(brimlet::kWaitedBrowser) != std::u16string::npos;
    HWND window = waited_browser ? brimlet::WaitForBrowserWindow() : brimlet::FirstWindowOfThread(info.dwThreadId);
    if (window) SetForegroundWindow2(window);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
}

extern "C" BOOL WINAPI SetForegroundWindow2(HWND) {
  // Attaching to the foreground thread's input and raising the window needs
  // windows, which do not exist here: every handle is no window.
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}
