/*
 * Tests of the send-result notices. Each test runs a notice modally while a ScriptedDialogUser,
 * installed by ScopedDialogUser, acts on the dialog that opens. The table test reads the title and
 * status text and then clicks OK. The timer test only waits, on a FakeClock.
 */
#include "result_notices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/user/dialog_user.h"
#include "platform/user/window.h"
#include "window_text.h"

namespace dorvisk {
namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;

using testing::TextOf;

TEST(ResultNotices, EachTypeNamesItsBox) {
  struct Case {
    bool success;
    int type;
    const char16_t* title;
    const char16_t* status;
  };
  const Case cases[] = {
      {true, 3, u"送信成功通知", u"カバーページに送信完了しました。"},
      {true, 1, u"送信成功通知", u"ユーザーボックスに送信完了しました。"},
      {true, 7, u"送信成功通知", u"送信ボックスに送信完了しました。"},
      {false, 0, u"送信失敗通知", u"送信ボックスに送信できませんでした。"},
      {false, 2, u"送信失敗通知", u"共有ボックスに送信できませんでした。"},
      {false, 3, u"送信失敗通知", u"カバーページボックスに送信できませんでした。"},
  };
  for (const Case& c : cases) {
    // The case's index in the table labels any failure.
    SCOPED_TRACE(&c - cases);
    std::u16string title, status;
    ScriptedDialogUser user;
    // Success and failure notices use different dialog templates and status controls, so the
    // script and the status lookup both follow c.success.
    const WORD id = c.success ? IDD_SEND_SUCCESS : IDD_SEND_FAILED;
    user.On(id, [&](HWND dialog) {
      title = TextOf(dialog);
      status = TextOf(GetDlgItem(dialog, c.success ? IDC_SUCCESS_STATUS : IDC_FAILED_STATUS));
      platform::user::UserClick(GetDlgItem(dialog, IDOK));
    });
    // The scripted user must be in place before DoModal runs, so that it acts on the dialog when
    // it opens.
    ScopedDialogUser scope(user);
    INT_PTR result = 0;
    if (c.success) {
      CFaxsSendSuccess notice;
      notice.m_nType = c.type;
      result = notice.DoModal();
    } else {
      CFaxsSendFailed notice;
      notice.m_nType = c.type;
      result = notice.DoModal();
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(status, c.status);
  }
}

// Nobody presses OK: the success notice closes itself once five seconds
// have passed on the clock its timer runs on.
TEST(ResultNotices, TheSuccessNoticeClosesAfterFiveSeconds) {
  platform::FakeClock clock;
  platform::ScopedClockForTesting use(clock);
  const auto shown = clock.Now();
  ScriptedDialogUser user;
  // The script only waits and never clicks, so the dialog can close only through its own timer.
  user.Wait(IDD_SEND_SUCCESS);
  user.Wait(IDD_SEND_SUCCESS);
  ScopedDialogUser scope(user);
  CFaxsSendSuccess notice;
  EXPECT_EQ(notice.DoModal(), IDOK);
  // The elapsed time is measured on the fake clock, so the test does not pause for real seconds.
  EXPECT_GE(clock.Now() - shown, std::chrono::milliseconds(kSuccessCloseMs));
  EXPECT_TRUE(user.unexpected().empty());
}

}  // namespace
}  // namespace dorvisk
