#include "browser_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "classes_default.h"
#include "launch_test_support.h"
#include "own_module.h"
#include "platform/base/command_line.h"
#include "platform/base/debug_output.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/clock.h"
#include "platform/registry.h"
#include "temp_machine_root.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Writes the default value of HKEY_CLASSES_ROOT\<path>.
using platform::testing::SetClassesDefault;

// The log switched on for one test: the library "in" the machine's driver
// folder with a KLOG folder beside it, and what reaches the debugger kept.
class LogCapture {
 public:
  explicit LogCapture(const fs::path& machine_root) {
    fs::path drivers = machine_root / "drivers";
    fs::create_directories(drivers / "KLOG");
    testing::SetOwnModulePathForTesting(platform::FromPath(drivers / "Brimlet.so"));
    testing::ResetLogForTesting();
    platform::testing::SetDebugOutputSinkForTesting([this](std::u16string_view text) { text_ += text; });
  }
  ~LogCapture() {
    platform::testing::SetDebugOutputSinkForTesting({});
    testing::SetOwnModulePathForTesting({});
    testing::ResetLogForTesting();
  }
  bool Holds(std::u16string_view line) const { return text_.find(line) != std::u16string::npos; }
  const std::u16string& text() const { return text_; }

 private:
  std::u16string text_;
};

TEST(GetDefBrowser, NamesTheHttpCommandsProgramInCapitals) {
  struct Case {
    const char* name;
    std::optional<std::u16string> verb;  // HTTP\shell's default value, when set
    std::u16string command_key;          // below HTTP\shell, or empty for none
    std::u16string command;
    std::optional<std::u16string> browser;
  };
  const Case cases[] = {
      {"quoted with an argument", std::nullopt, u"open\\command", u"\"C:\\B\\b.exe\" %1", u"C:\\B\\B.EXE"},
      {"quoted with blanks", std::nullopt, u"open\\command",
       u"\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" -nohome",
       u"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE"},
      {"unquoted", std::nullopt, u"open\\command", u"C:\\x\\firefox.exe -osint -url %1", u"C:\\X\\FIREFOX.EXE"},
      {"no .exe at all", std::nullopt, u"open\\command", u"/usr/bin/firefox %u", u"/USR/BIN/FIREFOX %U"},
      {"the verb HTTP\\shell names", u"openurl", u"openurl\\command", u"\"/opt/b/run.exe\" %1", u"/OPT/B/RUN.EXE"},
      {"an empty verb is open", u"", u"open\\command", u"/opt/c/web.exe", u"/OPT/C/WEB.EXE"},
      {"a verb without its command", u"openurl", u"open\\command", u"/opt/c/web.exe", std::nullopt},
      {"no command", std::nullopt, u"", u"", std::nullopt},
      {"an empty command", std::nullopt, u"open\\command", u"\"\"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    if (c.verb) SetClassesDefault(u"HTTP\\shell", *c.verb);
    if (!c.command_key.empty()) SetClassesDefault(u"HTTP\\shell\\" + c.command_key, c.command);
    WCHAR out[MAX_PATH] = {};
    BOOL found = GetDefBrowser(out);
    EXPECT_EQ(found != FALSE, c.browser.has_value());
    if (c.browser) {
      EXPECT_EQ(std::u16string(out), *c.browser);
    }
  }
  platform::testing::TempMachineRoot root;
  EXPECT_FALSE(GetDefBrowser(nullptr));
}

TEST(GetExecutable, AsksTheAssociationWithOrWithoutTheDot) {
  platform::testing::TempMachineRoot root;
  LogCapture log(root.path());
  SetClassesDefault(u".txt", u"txtfile");
  SetClassesDefault(u"txtfile\\shell\\open\\command", u"\"/opt/edit tools/editor\" \"%1\"");
  struct Case {
    const char16_t* extension;
    std::optional<std::u16string> executable;
  };
  const Case cases[] = {
      {u"txt", u"/opt/edit tools/editor"},
      {u".txt", u"/opt/edit tools/editor"},
      {u"TXT", u"/opt/edit tools/editor"},
      {u"doc", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.extension));
    std::vector<WCHAR> out(MAX_PATH, u'#');
    BOOL found = GetExecutable(c.extension, out.data());
    EXPECT_EQ(found != FALSE, c.executable.has_value());
    // The output is cleared before the query, whatever it answers.
    EXPECT_EQ(std::u16string(out.data()), c.executable.value_or(u""));
  }

  std::vector<WCHAR> out(MAX_PATH, u'#');
  EXPECT_FALSE(GetExecutable(nullptr, out.data()));
  EXPECT_TRUE(log.Holds(u"GetExecutable() error Ext=nul\r\n")) << platform::Utf16ToUtf8(log.text());
  EXPECT_FALSE(GetExecutable(u".", out.data()));
  EXPECT_TRUE(log.Holds(u"GetExecutable() error Ext=.\r\n")) << platform::Utf16ToUtf8(log.text());
  EXPECT_EQ(out[0], u'#');  // refused before anything is cleared
  EXPECT_FALSE(GetExecutable(u"txt", nullptr));
}

TEST(GetExecutable, HtmlFilesOpenWithTheDesktopsDefaultBrowser) {
  platform::testing::TempMachineRoot root;
  platform::testing::FakeDesktop desktop({{"text/html", "web.desktop"}});
  desktop.AddEntry(true, "web.desktop", "[Desktop Entry]\nName=Web\nExec=\"/opt/web/browser\" --new-window %u\n");
  for (const char16_t* extension : {u"html", u".html", u".htm"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(extension));
    WCHAR out[MAX_PATH] = {};
    ASSERT_TRUE(GetExecutable(extension, out));
    EXPECT_EQ(std::u16string(out), u"/opt/web/browser");
  }
  WCHAR out[MAX_PATH] = {};
  EXPECT_FALSE(GetExecutable(u"png", out));  // the fake knows no default for it
}

TEST(BrowserCommandLine, ReadsBackAsTheApplicationAndItsOneArgument) {
  struct Case {
    std::u16string_view application;
    std::u16string_view argument;
    std::optional<std::u16string_view> exact;  // the text, where the plain form holds
  };
  const Case cases[] = {
      {u"/opt/web/browser", u"http://192.0.2.1/index.html", u"\"/opt/web/browser\" \"http://192.0.2.1/index.html\""},
      {u"/opt/my browser/run", u"a page with blanks", u"\"/opt/my browser/run\" \"a page with blanks\""},
      {u"/opt/web/browser", u"", u"\"/opt/web/browser\" \"\""},
      {u"/opt/web/browser", u"x\" --evil \"y", std::nullopt},  // a quote cannot end the argument early
      {u"/opt/web/browser", u"C:\\pages\\", std::nullopt},     // nor can a last backslash eat the quote
      {u"/opt/web/browser", u"two words\\", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.argument));
    auto line = BrowserCommandLine(c.application, c.argument);
    ASSERT_TRUE(line);
    if (c.exact) {
      EXPECT_EQ(*line, *c.exact);
    }
    EXPECT_EQ(platform::ParseCommandLine(*line),
              (std::vector<std::u16string>{std::u16string(c.application), std::u16string(c.argument)}));
  }
  EXPECT_FALSE(BrowserCommandLine(u"/opt/\"odd\"/run", u"x"));
}

TEST(FindBrowserWindow, TakesTheFirstBrowserFrameShowingADevicePage) {
  HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20), c = reinterpret_cast<HWND>(0x30);
  struct Case {
    const char* name;
    std::vector<WindowInfo> windows;
    HWND found;
  };
  const Case cases[] = {
      {"a device page", {{a, u"IEFrame", u"Ostrevin - Windows Internet Explorer"}}, a},
      {"title as a prefix, any case",
       {{a, u"IEFrame", u"message board - microsoft internet explorer - [page 2]"}}, a},
      {"class as a prefix", {{a, u"IEFrameX", u"registrieren - Microsoft Internet Explorer"}}, a},
      {"another class", {{a, u"MozillaWindowClass", u"Message Board - Windows Internet Explorer"}}, nullptr},
      {"another page", {{a, u"IEFrame", u"Search - Windows Internet Explorer"}}, nullptr},
      {"a title that only contains one", {{a, u"IEFrame", u"x Ostrevin - Windows Internet Explorer"}}, nullptr},
      {"the first of several",
       {{a, u"Other", u"Ostrevin - Windows Internet Explorer"},
        {b, u"IEFrame", u"Message Board - Windows Internet Explorer"},
        {c, u"IEFrame", u"Ostrevin - Windows Internet Explorer"}},
       b},
      {"no windows", {}, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(FindBrowserWindow(test.windows), test.found);
  }
}

TEST(LunchProcessActive, WaitsForTheBrowserWindowOnlyForIexplore) {
  platform::testing::TempMachineRoot root;
  platform::testing::ProbeFolder folder;
  const fs::path self = platform::testing::SelfPath();
  // The probe under browser names: a link to this test program.
  fs::path links = root.path() / "programs";
  fs::create_directories(links);
  fs::create_symlink(self, links / "iexplore");
  fs::create_symlink(self, links / "IEXPLORE.EXE");
  fs::create_symlink(self, links / "browser");
  struct Case {
    fs::path application;
    bool starts;
    milliseconds waited;
  };
  const Case cases[] = {
      {links / "iexplore", true, milliseconds(120 * 1000)},  // 120 one-second tries, no window found
      {links / "IEXPLORE.EXE", true, milliseconds(120 * 1000)},
      {links / "browser", true, milliseconds(0)},
      {links / "missing-iexplore", false, milliseconds(0)},  // nothing started: nothing to wait for
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application.string());
    platform::FakeClock clock;
    platform::ScopedClockForTesting scoped_clock(clock);
    fs::path report = folder.Report("browser" + std::to_string(index++));
    std::u16string argument = platform::Utf8ToUtf16(platform::testing::IdentityProbeArgument(report));
    auto before = clock.Uptime();
    LunchProcessActive(platform::FromPath(c.application).c_str(), argument.c_str());
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(clock.Uptime() - before), c.waited);
    if (!c.starts) {
      EXPECT_FALSE(fs::exists(report));
      continue;
    }
    auto probe = platform::testing::WaitForIdentityReport(report);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->argv, (std::vector<std::string>{c.application.string(), platform::Utf16ToUtf8(argument)}));
  }
  LunchProcessActive(nullptr, u"x");  // nothing to start
}

TEST(SetForegroundWindow2, NoHandleIsAWindowHere) {
  for (HWND window : {static_cast<HWND>(nullptr), reinterpret_cast<HWND>(0x1234)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetForegroundWindow2(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
}

}  // namespace
}  // namespace brimlet
