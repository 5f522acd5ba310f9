#include "job_type_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "job_pipe_recorder.h"
#include "platform/user/dialog_user.h"
#include "platform/user/drawing.h"
#include "platform/user/window.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserPressKey;

// What the dialog did: the bytes on the job pipe and the buttons' state as
// the user found them.
struct Outcome {
  INT_PTR result = 0;
  std::string pipe;
  bool user_box_enabled = false;
  bool sent_list_enabled = false;
};

// Runs the dialog for a job of `job_type`, the user doing `act`.
Outcome RunDialog(int job_type, bool submit_doc_list, bool user_box, std::function<void(HWND)> act) {
  platform::testing::TempMachineRoot root;
  testing::JobPipeRecorder pipe;
  Outcome outcome;
  ScriptedDialogUser user;
  user.On(IDD_JOB_TYPE, [&](HWND dialog) {
    outcome.user_box_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_JOB_USER_BOX));
    outcome.sent_list_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SENT_LIST_ON));
    act(dialog);
  });
  ScopedDialogUser scope(user);
  CFaxsEveryTime dialog(u"", 0);
  dialog.m_nJobType = job_type;
  dialog.m_bSubmitDocList = submit_doc_list;
  dialog.m_bUserBoxAllowed = user_box;
  outcome.result = dialog.DoModal();
  outcome.pipe = pipe.Bytes();
  EXPECT_TRUE(user.unexpected().empty());
  return outcome;
}

void Click(HWND dialog, int id) { UserClick(GetDlgItem(dialog, id)); }

TEST(JobTypeDialog, OkSendsTheChosenTypeAndSentListAsTwoBytes) {
  struct Case {
    const char* what;
    int click_type;
    int click_list;
    std::string record;
  };
  const Case cases[] = {
      {"shared box, list on", IDC_JOB_SHARED_BOX, IDC_SENT_LIST_ON, std::string("\x02\x01", 2)},
      {"send, list off", IDC_JOB_SEND, IDC_SENT_LIST_OFF, std::string("\x00\x00", 2)},
      {"send, list on", IDC_JOB_SEND, IDC_SENT_LIST_ON, std::string("\x00\x01", 2)},
      {"cover page", IDC_JOB_COVER_PAGE, IDC_SENT_LIST_OFF, std::string("\x03\x00", 2)},
      {"user box", IDC_JOB_USER_BOX, IDC_SENT_LIST_OFF, std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list choice is made while sending is chosen, so it is enabled.
    const Outcome outcome = RunDialog(0, false, true, [&](HWND dialog) {
      Click(dialog, c.click_list);
      Click(dialog, c.click_type);
      Click(dialog, IDOK);
    });
    EXPECT_EQ(outcome.result, IDOK);
    // One message, and no "Cancel" behind it.
    EXPECT_EQ(outcome.pipe, "Ok\r\n2\r\n" + c.record);
  }
}

TEST(JobTypeDialog, CancelEscapeAndTheCloseBoxSendCancel) {
  const std::function<void(HWND)> ways[] = {
      [](HWND dialog) { Click(dialog, IDCANCEL); },
      [](HWND) { UserPressKey(VK_ESCAPE); },
      [](HWND dialog) { platform::user::UserClose(dialog); },
  };
  for (const auto& way : ways) {
    const Outcome outcome = RunDialog(0, true, true, way);
    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.pipe, "Cancel");
  }
}

TEST(JobTypeDialog, WithoutAUserTheUserBoxCannotBeChosen) {
  const Outcome outcome = RunDialog(0, false, false, [](HWND dialog) {
    Click(dialog, IDC_JOB_USER_BOX);
    Click(dialog, IDOK);
  });
  EXPECT_FALSE(outcome.user_box_enabled);
  EXPECT_EQ(outcome.pipe, std::string("Ok\r\n2\r\n\x00\x00", 9));
}

// A queue whose job type is not "send" starts with the sent-list choice
// disabled; the first paint finds Send checked and enables it.
TEST(JobTypeDialog, TheSentListChoiceFollowsTheJobType) {
  bool enabled_after_paint = false;
  bool enabled_for_shared_box = true;
  RunDialog(2, false, true, [&](HWND dialog) {
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    enabled_after_paint = IsWindowEnabled(GetDlgItem(dialog, IDC_SENT_LIST_ON));
    Click(dialog, IDC_JOB_SHARED_BOX);
    enabled_for_shared_box = IsWindowEnabled(GetDlgItem(dialog, IDC_SENT_LIST_OFF));
    Click(dialog, IDCANCEL);
  });
  EXPECT_TRUE(enabled_after_paint);
  EXPECT_FALSE(enabled_for_shared_box);
}

}  // namespace
}  // namespace dorvisk
