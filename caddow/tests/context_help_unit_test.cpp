// The property pages' context help: the topic map, the control under the
// pointer, the driver's help file, and the requests HTML Help gets.
#include "context_help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "driver_common/driver_config.h"
#include "help_topic_map.h"
#include "module_state.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "platform/user/control_styles.h"
#include "platform/user/html_help.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_styles.h"
#include "settings_test_support.h"

namespace caddow {
namespace {

using platform::user::HtmlHelpRecorder;
using platform::user::HtmlHelpRequest;
using platform::user::ScopedHtmlHelpRecorder;

// ---- The topic map ----

TEST(HelpTopicMap, HoldsItsPairsAndEndsWithAnEmptyOne) {
  std::set<DWORD> controls;
  std::size_t pairs = 0;
  for (std::size_t at = 0; HelpTopicMap[at] != 0; at += 2, ++pairs) {
    SCOPED_TRACE(HelpTopicMap[at]);
    EXPECT_TRUE(controls.insert(HelpTopicMap[at]).second) << "a control is mapped once";
    EXPECT_NE(HelpTopicMap[at + 1], 0u);
  }
  EXPECT_EQ(pairs, 139u);
  EXPECT_EQ(HelpTopicMap[2 * 139 + 1], 0u);
}

TEST(HelpTopicMap, AControlsTopic) {
  struct Case {
    int control;
    DWORD topic;
  };
  constexpr Case kCases[] = {
      // The shown pages and dialogs.
      {1001, 5020}, {1003, 5020}, {1107, 2020}, {1116, 2140}, {1113, 2160}, {1206, 2390}, {1229, 2480},
      {1655, 2751}, {1601, 2900}, {1602, 2901}, {1603, 2902}, {1605, 2915}, {1610, 2922}, {1611, 2921},
      {1618, 2932}, {1801, 2925}, {1702, 2880}, {1, 5501}, {2, 5500}, {9, 5502},
      // The controls of pages that are not shown: a range's ends and lone ids.
      {1101, 2002}, {1104, 2008}, {1131, 2062}, {1171, 2142}, {1201, 2202}, {1230, 2260}, {1286, 2372},
      {1451, 2702}, {1656, 3112}, {1901, 3602}, {1902, 3604},
      // No topic: a hidden control the rule leaves out, an image and a label
      // of the FAX page, a control of no page, no control.
      {1102, 0}, {1152, 0}, {1652, 0}, {1653, 0}, {1700, 0}, {0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(HelpTopicOf(c.control), c.topic);
  }
}

TEST(HelpTopicMap, EveryTopicButTheButtonsLiesInThePagesRange) {
  const std::set<DWORD> buttons = {1001, 1002, 1003, 1, 2, 9};
  for (std::size_t at = 0; HelpTopicMap[at] != 0; at += 2) {
    if (buttons.count(HelpTopicMap[at]) != 0) continue;
    SCOPED_TRACE(HelpTopicMap[at]);
    EXPECT_GE(HelpTopicMap[at + 1], 2000u);
    EXPECT_LE(HelpTopicMap[at + 1], 4400u);
  }
}

// ---- Windows of a page ----

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterClassNamed(LPCWSTR name) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &PlainProc;
  window_class.lpszClassName = name;
  RegisterClassW(&window_class);
}

// A page at the screen's origin holding the FAX page's Mode group: the group
// box 1601 and, inside it, the radio buttons 1602 and 1603; below them the
// user line 1653 (a static) and the Select User push button 1654.
class Page {
 public:
  Page() {
    RegisterClassNamed(u"Page");
    RegisterClassNamed(u"Button");
    RegisterClassNamed(u"Static");
    window_ = CreateWindowExW(0, u"Page", u"FAX", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    Child(1601, u"Button", BS_GROUPBOX, RECT{10, 10, 210, 90});
    Child(1602, u"Button", BS_AUTORADIOBUTTON, RECT{20, 30, 200, 50});
    Child(1603, u"Button", BS_AUTORADIOBUTTON, RECT{20, 60, 200, 80});
    Child(1653, u"Static", SS_LEFT, RECT{10, 100, 210, 120});
    Child(1654, u"Button", BS_PUSHBUTTON, RECT{10, 130, 110, 150});
  }
  ~Page() { DestroyWindow(window_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  HWND window() const { return window_; }
  HWND item(int id) const { return GetDlgItem(window_, id); }

 private:
  void Child(int id, LPCWSTR class_name, DWORD style, RECT rect) {
    CreateWindowExW(0, class_name, u"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                    nullptr);
  }
  HWND window_ = nullptr;
};

TEST(FindControlAtPoint, AControlInsideAGroupBoxWinsOverTheBox) {
  struct Case {
    const char* where;
    POINT point;
    int control;
  };
  constexpr Case kCases[] = {
      {"Simple Mode", {25, 35}, 1602},
      {"Advanced Mode", {190, 79}, 1603},
      {"the box between the buttons", {100, 55}, 1601},
      {"the box's frame", {10, 10}, 1601},
      {"a static stops the walk", {50, 110}, 1653},
      {"a push button stops the walk", {50, 140}, 1654},
      {"no control", {300, 250}, 0},
      {"the right edge lies outside", {210, 20}, 0},
  };
  Page page;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.where);
    ControlAtPoint search{c.point, 0};
    EnumChildWindows(page.window(), &FindControlAtPoint, reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(search.control_id, c.control);
  }
}

TEST(RemoveContextHelpButton, ClearsBothStyleBitsAndNothingElse) {
  RegisterClassNamed(u"Page");
  HWND page = CreateWindowExW(WS_EX_CONTEXTHELP | WS_EX_TOPMOST, u"Page", u"", WS_POPUP | DS_CONTEXTHELP | DS_SETFONT,
                              0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  RemoveContextHelpButton(page);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE)) & (DS_CONTEXTHELP | DS_SETFONT), DS_SETFONT);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE)) & (WS_EX_CONTEXTHELP | WS_EX_TOPMOST),
            WS_EX_TOPMOST);
  DestroyWindow(page);
}

// ---- The help file and the requests ----

// A queue whose driver names `help_file` and `dependent_files` (a multi-string
// without its last terminator), its names kept by the module as the sheets
// keep them.
class HelpQueue {
 public:
  HelpQueue(const std::u16string& help_file, std::u16string dependent_files) {
    std::u16string driver_name = u"Help Test Driver";
    dependent_files.push_back(u'\0');
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driver_name.data();
    driver.pDriverPath = const_cast<LPWSTR>(u"Harlune.so");
    driver.pConfigFile = const_cast<LPWSTR>(u"NoConfig.so");
    driver.pDataFile = const_cast<LPWSTR>(u"Vantor.ini");
    driver.pHelpFile = help_file.empty() ? nullptr : const_cast<LPWSTR>(help_file.c_str());
    driver.pDependentFiles = dependent_files.data();
    EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    std::u16string name = u"Help Fax";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = const_cast<LPWSTR>(u"FILE:");
    info.pDriverName = driver_name.data();
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(printer_, nullptr);
    KeepQueueNames(printer_);
  }
  ~HelpQueue() {
    if (printer_ != nullptr) ClosePrinter(printer_);
  }
  HelpQueue(const HelpQueue&) = delete;
  HelpQueue& operator=(const HelpQueue&) = delete;

  HANDLE printer() const { return printer_; }

 private:
  HANDLE printer_ = nullptr;
};

std::u16string InDriverFolder(const char* name) {
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  return platform::FromPath(*drivers / name);
}

TEST(GetHelpFilePath, TheHelpFileElseTheFirstCompiledHelpAmongTheDependentFiles) {
  struct Case {
    const char* name;
    std::u16string help_file;
    std::u16string dependent_files;
    const char* found;  // in the driver folder; null: none
  };
  const Case cases[] = {
      {"the help file", u"Norvane.chm", std::u16string(u"Other.chm", 10), "Norvane.chm"},
      {"a dependent file, any case", u"", std::u16string(u"Brimlet.so\0Help.CHM\0Late.chm", 29), "Help.CHM"},
      {"a name that only holds .chm", u"", std::u16string(u"x.chm.so\0Pellamy.so", 19), nullptr},
      {"no files", u"", u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    HelpQueue queue(c.help_file, c.dependent_files);
    WCHAR path[MAX_PATH] = {u'x'};
    BOOL found = GetHelpFilePath(queue.printer(), path);
    EXPECT_EQ(found != FALSE, c.found != nullptr);
    EXPECT_EQ(std::u16string(path), c.found ? InDriverFolder(c.found) : u"");
  }
}

// A page of a queue with a help file, the Vantor.ini of the plug-in's folder,
// and every HTML Help request recorded.
class PageHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::ResetContextHelpForTesting();
    queue_ = std::make_unique<HelpQueue>(u"Norvane.chm", u"");
    help_file_ = InDriverFolder("Norvane.chm");
    popup_target_ = help_file_ + u"::/txt\\popup.txt";
  }
  void TearDown() override { testing::ResetContextHelpForTesting(); }

  void SetHelpFont(const std::string& font) { settings_.WriteVantorIni("[Help]\r\nFont=" + font + "\r\n"); }
  std::vector<HtmlHelpRequest> Requests() const { return recorder_.requests(); }
  std::vector<DWORD> MapPairs() const {
    return std::vector<DWORD>(HelpTopicMap.begin(), HelpTopicMap.end() - 2);
  }

  driver_common::test::SettingsEnvironment settings_;
  std::unique_ptr<HelpQueue> queue_;
  std::u16string help_file_;
  std::u16string popup_target_;
  HtmlHelpRecorder recorder_;
  ScopedHtmlHelpRecorder scope_{recorder_};
  Page page_;
};

TEST_F(PageHelpTest, TheSessionIsOpenedOnceAndClosedWithItsCookie) {
  PageHelp(page_.window(), 0, kHelpPageOpened, 0);
  PageHelp(page_.window(), 0, kHelpPageOpened, 0);
  PageHelp(page_.window(), 0, kHelpPageDestroyed, 0);
  PageHelp(page_.window(), 0, kHelpPageDestroyed, 0);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u) << "one session, ended once";
  EXPECT_EQ(requests[0].command, HH_INITIALIZE);
  EXPECT_EQ(requests[1].command, HH_CLOSE_ALL);
  EXPECT_EQ(requests[2].command, HH_UNINITIALIZE);
  EXPECT_NE(requests[0].cookie, 0u);
  EXPECT_EQ(requests[2].data, requests[0].cookie);
}

TEST_F(PageHelpTest, TheHelpButtonOpensThePagesTopic) {
  PageHelp(page_.window(), kFaxPageTopic, kHelpButton, 0);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(requests[0].caller, page_.window());
  EXPECT_EQ(requests[0].file, help_file_);
  EXPECT_EQ(requests[0].data, 1007u);
}

TEST_F(PageHelpTest, WithoutAFontHtmlHelpLooksTheControlUpInTheMap) {
  ASSERT_TRUE(SetCursorPos(60, 70));  // on Advanced Mode, inside the Mode box
  PageHelp(page_.window(), reinterpret_cast<WPARAM>(page_.window()), kHelpContextMenu, MAKELPARAM(60, 70));
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 1602, page_.item(1602), 0, POINT{25, 35}};
  PageHelp(page_.window(), 0, kHelpWmHelp, reinterpret_cast<LPARAM>(&info));
  PageHelp(page_.window(), reinterpret_cast<WPARAM>(page_.item(1654)), kHelpContextMenu, MAKELPARAM(50, 140));

  auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  const struct {
    UINT command;
    int control;
  } expected[] = {{HH_TP_HELP_CONTEXTMENU, 1603}, {HH_TP_HELP_WM_HELP, 1602}, {HH_TP_HELP_CONTEXTMENU, 1654}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].command, expected[i].command);
    EXPECT_EQ(requests[i].caller, page_.item(expected[i].control));
    EXPECT_EQ(requests[i].file, popup_target_);
    EXPECT_EQ(requests[i].topic_pairs, MapPairs());
  }
}

TEST_F(PageHelpTest, WithAFontThePopupIsTheControlsTopicAtItsTopEdge) {
  SetHelpFont("MS UI Gothic, 9, 128");
  ASSERT_TRUE(SetCursorPos(25, 35));  // on Simple Mode
  PageHelp(page_.window(), reinterpret_cast<WPARAM>(page_.window()), kHelpContextMenu, MAKELPARAM(25, 35));
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 1603, page_.item(1603), 0, POINT{25, 65}};
  PageHelp(page_.window(), 0, kHelpWmHelp, reinterpret_cast<LPARAM>(&info));

  auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  const struct {
    int control;
    UINT topic;
    POINT point;
  } expected[] = {{1602, 2901, {110, 30}}, {1603, 2902, {110, 60}}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].command, HH_DISPLAY_TEXT_POPUP);
    EXPECT_EQ(requests[i].caller, page_.item(expected[i].control));
    EXPECT_EQ(requests[i].file, popup_target_);
    ASSERT_TRUE(requests[i].popup);
    const HtmlHelpRequest::Popup& popup = *requests[i].popup;
    EXPECT_EQ(popup.instance, nullptr);
    EXPECT_EQ(popup.string_id, expected[i].topic);
    EXPECT_FALSE(popup.text);
    EXPECT_EQ(popup.point.x, expected[i].point.x);
    EXPECT_EQ(popup.point.y, expected[i].point.y);
    EXPECT_EQ(popup.foreground, static_cast<COLORREF>(-1));
    EXPECT_EQ(popup.background, 0xFFFFFFu);
    EXPECT_EQ(popup.margins.left, -1);
    EXPECT_EQ(popup.margins.top, -1);
    EXPECT_EQ(popup.margins.right, -1);
    EXPECT_EQ(popup.margins.bottom, -1);
    EXPECT_EQ(popup.font, std::u16string(u"MS UI Gothic, 9, 128"));
  }
}

TEST_F(PageHelpTest, WithAFontAControlWithoutATopicShowsNothing) {
  SetHelpFont("MS UI Gothic, 9");
  ASSERT_TRUE(SetCursorPos(50, 110));  // the user line, a static without help
  PageHelp(page_.window(), reinterpret_cast<WPARAM>(page_.window()), kHelpContextMenu, MAKELPARAM(50, 110));
  ASSERT_TRUE(SetCursorPos(300, 250));  // the page itself
  PageHelp(page_.window(), reinterpret_cast<WPARAM>(page_.window()), kHelpContextMenu, MAKELPARAM(300, 250));
  EXPECT_TRUE(Requests().empty());
}

TEST(PageHelp, WithoutAHelpFileNothingHappens) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::ResetContextHelpForTesting();
  driver_common::test::SettingsEnvironment settings;
  HelpQueue without_help(u"", std::u16string(u"Brimlet.so", 10));
  HtmlHelpRecorder recorder;
  ScopedHtmlHelpRecorder scope(recorder);
  Page page;
  ASSERT_TRUE(SetCursorPos(25, 35));
  PageHelp(page.window(), 0, kHelpPageOpened, 0);
  PageHelp(page.window(), kPaperPageTopic, kHelpButton, 0);
  PageHelp(page.window(), reinterpret_cast<WPARAM>(page.window()), kHelpContextMenu, MAKELPARAM(25, 35));
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 1602, page.item(1602), 0, POINT{25, 35}};
  PageHelp(page.window(), 0, kHelpWmHelp, reinterpret_cast<LPARAM>(&info));
  PageHelp(page.window(), 0, kHelpPageDestroyed, 0);
  EXPECT_TRUE(recorder.requests().empty());
}

}  // namespace
}  // namespace caddow
