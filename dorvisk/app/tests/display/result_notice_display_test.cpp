// The success notice on a display (the test's own Xvfb): the window appears
// with its title, and nobody presses OK; its timer, run on the system clock
// while GTK shows the window, closes it, and the window leaves the screen.
#include <gtest/gtest.h>

#include <future>

#include "platform/user/display_view.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_messages.h"
#include "result_notices.h"
#include "x_desktop.h"
#include "xvfb_display.h"

namespace dorvisk {
namespace {

using platform::testing::XWindow;

// The windows' class is the program's name.
constexpr char kWindowClass[] = "dorvisk_display_tests";
constexpr char kSuccessTitle[] = "送信成功通知";

TEST(ResultNoticeOnDisplay, TheSuccessNoticeClosesItselfByItsTimer) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  // GTK stays connected to the display while this process lives.
  display.KeepForTheProcess();
  ASSERT_TRUE(platform::user::UseDisplayWhenShown());

  // A person watching the screen: the notice comes, then goes by itself.
  // One that stays is cancelled after the watch's bound, so that the test
  // fails instead of hanging.
  CFaxsSendSuccess notice;
  auto watched = std::async(std::launch::async, [&notice] {
    const XWindow window = platform::testing::WaitForNewWindow(kWindowClass, {}, kSuccessTitle);
    const bool gone = !window.id.empty() && platform::testing::WaitUntilGone(kWindowClass, window);
    if (!gone) PostMessageW(notice.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    return std::make_pair(window, gone);
  });
  EXPECT_EQ(notice.DoModal(), IDOK);
  EXPECT_TRUE(platform::user::DisplayViewStarted());
  const auto [window, gone] = watched.get();
  EXPECT_FALSE(window.id.empty()) << "the notice never showed";
  EXPECT_TRUE(gone);
  // The program's end, as Dorvisk's main ends it.
  EXPECT_TRUE(platform::user::EndDisplayView());
}

}  // namespace
}  // namespace dorvisk
