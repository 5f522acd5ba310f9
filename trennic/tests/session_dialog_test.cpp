// The progress dialog: shown by the watchdog once its delay has passed
// while devsim keeps the answer back, ended by the user's Cancel or by the
// session's time-out; and the bar's position for the counters.
#include <gtest/gtest.h>

#include <string>

#include "net_fixture.h"
#include "platform/kernel/thread.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "session_dialog.h"

namespace trennic::testing {
namespace {

using platform::user::DialogTemplateId;
using platform::user::UserTurn;

std::u16string WindowTextOf(HWND window) {
  WCHAR text[128];
  int length = GetWindowTextW(window, text, 128);
  return std::u16string(text, static_cast<std::size_t>(length));
}

class SessionDialogTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartDevsim());
    SwitchLogOn();
  }
};

TEST_F(SessionDialogTest, CancelEndsASlowRequest) {
  // Time-outs far longer than the test: only the Cancel can end the wait.
  net_->SetTimeouts(600000, 0, 600000, 600000);
  net_->SetProgress(200, "Device", "Asking the device...", "Cancel");
  platform::user::ScriptedDialogUser user;
  platform::user::ScopedDialogUser in_force(user);
  std::u16string caption, text, cancel;
  bool cancel_shown = false;
  DWORD thread = 0;
  user.On(CSessionDlg::kTemplate, [&](HWND dialog) {
    caption = WindowTextOf(dialog);
    text = WindowTextOf(GetDlgItem(dialog, CSessionDlg::kText));
    cancel = WindowTextOf(GetDlgItem(dialog, IDCANCEL));
    cancel_shown = IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) && IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    thread = GetWindowThreadProcessId(dialog, nullptr);
    // devsim keeps the request before it falls silent: the request is out.
    ASSERT_TRUE(devsim::testing::WaitForPath(Request(1), &device_.process()));
    platform::user::UserClick(GetDlgItem(dialog, IDCANCEL));
  });
  Command("GETUSERLIST");
  EXPECT_FALSE(net_->NetPostXml(http_port(), "/quiet", document_));
  EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_EQ(user.visited(), (std::vector<WORD>{CSessionDlg::kTemplate}));
  EXPECT_EQ(caption, u"Device");
  EXPECT_EQ(text, u"Asking the device...");
  EXPECT_EQ(cancel, u"Cancel");
  EXPECT_TRUE(cancel_shown);
  // Modal on the watchdog's thread, not the caller's.
  EXPECT_NE(thread, GetCurrentThreadId());
  EXPECT_NE(LogText().find("SessionCancelled\r\n"), std::string::npos);
  EXPECT_TRUE(LogText().ends_with("CloseSession (error=12017)\r\n")) << LogText();
}

// A user who only watches: the dialog stays until its own timer ends it.
class WatchingUser final : public platform::user::DialogUser {
 public:
  UserTurn Act(HWND dialog) override {
    if (DialogTemplateId(dialog) == CSessionDlg::kTemplate) {
      ++turns;
      cancel_hidden = !IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) && !IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    }
    return UserTurn::kWait;
  }
  std::atomic<int> turns{0};
  std::atomic<bool> cancel_hidden{false};
};

TEST_F(SessionDialogTest, WithoutACancelTextTheDialogLastsAsLongAsTheRequest) {
  // The dialog is due at the watchdog's first look, long before the
  // time-out ends the request.
  net_->SetTimeouts(2000, 0, 2000, 2000);
  net_->SetProgress(1, "Device", "Asking the device...", "");
  WatchingUser user;
  platform::user::ScopedDialogUser in_force(user);
  Command("GETUSERLIST");
  EXPECT_FALSE(net_->NetPostXml(http_port(), "/quiet", document_));
  EXPECT_EQ(net_->GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_GT(user.turns.load(), 0);
  EXPECT_TRUE(user.cancel_hidden.load());
  // The session went (by its time-out), and with it the dialog.
  EXPECT_TRUE(LogText().ends_with("CloseSession (error=12002)\r\n")) << LogText();
}

TEST(SessionDialog, ProgressPositionOfTheCounters) {
  struct Case {
    bool send_phase;
    DWORD done, total;
    int position;
  };
  constexpr Case kCases[] = {
      {true, 0, 0, 0},      {true, 50, 100, 25},   {true, 100, 100, 50},   {false, 0, 0, 50},
      {false, 10, 40, 62},  {false, 40, 40, 100},  {false, 90, 40, 100},   {true, 0xFFFFFFFF, 0xFFFFFFFF, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    EXPECT_EQ(CSessionDlg::ProgressPosition(c.send_phase, c.done, c.total), c.position);
  }
}

}  // namespace
}  // namespace trennic::testing
