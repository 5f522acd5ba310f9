// The view's end at a program's end, on the test's own Xvfb: a window
// destroyed just before is already off the display when the end returns (the
// view ran what it was handed, and the server has it), the view's thread is
// gone, so nothing draws while the process's exit handlers run, and the run
// goes on headless: a message box afterwards answers its default at once,
// and one still on the screen at the end is answered so too.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/user/display_view.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace {

// The windows' class on the display is the program's name.
constexpr char kWindowClass[] = "gtk_view_end_tests";
constexpr char kViewThreadName[] = "norvane-gtk";

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message box asked on a thread of its own; the answer within half a
// minute, or none (the thread is then left behind, so that the test fails
// instead of waiting with it).
std::optional<int> AskOnAThreadOfItsOwn(std::function<int()> ask) {
  std::promise<int> answer;
  std::future<int> answered = answer.get_future();
  std::thread asking([&answer, ask] { answer.set_value(ask()); });
  if (answered.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    asking.detach();
    return std::nullopt;
  }
  // Joined: a thread still ending while the process ends trips the leak check.
  asking.join();
  return answered.get();
}

// Whether a thread of this process has the name.
bool ThreadNamed(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool found = false;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    std::string thread;
    if (std::getline(comm, thread) && thread == name) found = true;
  }
  closedir(tasks);
  return found;
}

TEST(DisplayViewEnd, LeavesTheDisplayAsTheWindowsLastWereAndNothingDrawingBehind) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  // GTK's connection to the display stays open as long as the process.
  display.KeepForTheProcess();
  ASSERT_TRUE(platform::user::UseDisplayWhenShown());

  WNDCLASSW plain{};
  plain.lpfnWndProc = PlainWindow;
  plain.lpszClassName = u"ViewEndWindow";
  ASSERT_NE(RegisterClassW(&plain), 0);
  HWND window = CreateWindowExW(0, u"ViewEndWindow", u"Ending", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(platform::user::DisplayViewStarted());
  const platform::testing::XWindow shown = platform::testing::WaitForNewWindow(kWindowClass, {}, "Ending");
  ASSERT_FALSE(shown.id.empty()) << "the window never showed";
  ASSERT_TRUE(ThreadNamed(kViewThreadName));

  // The program's last window goes, and the program ends at once.
  DestroyWindow(window);
  EXPECT_TRUE(platform::user::EndDisplayView());
  // Looked at once, without waiting: the end waited for the view.
  EXPECT_TRUE(platform::testing::VisibleWindows(kWindowClass).empty());
  EXPECT_FALSE(ThreadNamed(kViewThreadName));
  EXPECT_FALSE(platform::user::DisplayViewStarted());

  const std::optional<int> answered =
      AskOnAThreadOfItsOwn([] { return MessageBoxW(nullptr, u"after the end", u"Ending", MB_OKCANCEL | MB_DEFBUTTON2); });
  ASSERT_TRUE(answered.has_value()) << "the box waits for a view";
  EXPECT_EQ(*answered, IDCANCEL);
  EXPECT_FALSE(platform::user::EndDisplayView()) << "a view ends once";
}

// A box a person has not answered yet when the program ends: nobody will
// see it again, so it goes and its caller gets the default button, as
// headless.
TEST(DisplayViewEnd, AnswersABoxStillOnTheScreenWithItsDefault) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  display.KeepForTheProcess();
  ASSERT_TRUE(platform::user::UseDisplayWhenShown());
  ASSERT_TRUE(platform::user::StartDisplayViewNow());

  // The person at the screen sees the box; then the program ends.
  std::future<bool> seen = std::async(std::launch::async, [] {
    const bool shown = !platform::testing::WaitForNewWindow(kWindowClass, {}, "Open box").id.empty();
    return platform::user::EndDisplayView() && shown;
  });
  const std::optional<int> answered =
      AskOnAThreadOfItsOwn([] { return MessageBoxW(nullptr, u"still open", u"Open box", MB_YESNO | MB_DEFBUTTON2); });
  EXPECT_TRUE(seen.get()) << "the box never showed, or the view did not end";
  ASSERT_TRUE(answered.has_value()) << "the box was left waiting";
  EXPECT_EQ(*answered, IDNO);
  EXPECT_TRUE(platform::testing::VisibleWindows(kWindowClass).empty());
}

}  // namespace
