/*
 * Tests of the application object's start paths: the single-instance lock, the job-type mode, the
 * result mode behind another instance, the send mode with no windows to show, and the choice of
 * browser by its path. Each test gets a fresh temporary machine root from the fixture. A
 * JobPipeRecorder captures what the program writes to the job pipe. A ScriptedDialogUser plays the
 * person at the screen: it acts on each dialog by its ID and records which dialogs were shown.
 */
#include "dorvisk_app.h"

#include <gtest/gtest.h>

#include <string>

#include "job_pipe_recorder.h"
#include "job_type_dialog.h"
#include "platform/user/dialog_user.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;

class DorviskAppTest : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
};

// Both objects lock in one process, so the second finds the name already taken.
TEST_F(DorviskAppTest, TheSecondInstanceFindsTheMutex) {
  CDorviskApp first;
  EXPECT_EQ(first.LockMultipleStart(), 0);
  CDorviskApp second;
  EXPECT_EQ(second.LockMultipleStart(), kAlreadyRunning);
  // A refused lock still leaves a handle behind, so UnlockMultipleStart is needed on that path
  // too; it releases the handle and nulls it.
  EXPECT_NE(second.m_hMutex, nullptr);
  second.UnlockMultipleStart();
  EXPECT_EQ(second.m_hMutex, nullptr);
}

// The job-type mode shows its one dialog and makes no mutex.
TEST_F(DorviskAppTest, ModeOneShowsOnlyTheJobTypeDialog) {
  testing::JobPipeRecorder pipe;
  ScriptedDialogUser user;
  // The scripted user presses OK as soon as the dialog shows, so the modal loop ends without
  // anyone at the screen.
  user.On(IDD_JOB_TYPE, [](HWND dialog) { platform::user::UserClick(GetDlgItem(dialog, IDOK)); });
  ScopedDialogUser scope(user);
  CDorviskApp app;
  CCmdLineInfo info;
  info.m_nMode = 1;
  info.m_sContents = u"0";
  info.m_sSubmitDocList = u"1";
  // Start reports false even after OK; the answer has already reached the pipe by then.
  EXPECT_FALSE(app.Start(info));
  EXPECT_EQ(app.m_hMutex, nullptr);
  EXPECT_EQ(user.visited(), std::vector<WORD>{IDD_JOB_TYPE});
  // The length 9 is given explicitly because the record holds a NUL byte, where construction from
  // a plain char pointer would stop.
  EXPECT_EQ(pipe.Bytes(), std::string("Ok\r\n2\r\n\x00\x01", 9));
}

// With another instance holding the name, the result mode ends at once and
// shows nothing.
TEST_F(DorviskAppTest, ModeTwoBehindAnotherInstanceShowsNothing) {
  CDorviskApp other;
  // The other instance holds the lock for the whole test, so the mode-two start meets a taken
  // name.
  ASSERT_EQ(other.LockMultipleStart(), 0);
  ScriptedDialogUser user;
  ScopedDialogUser scope(user);
  CDorviskApp app;
  CCmdLineInfo info;
  info.m_nMode = 2;
  EXPECT_FALSE(app.Start(info));
  // No handler is scripted, and none is visited: not a single dialog came up.
  EXPECT_TRUE(user.visited().empty());
}

// The send mode never leaves the job waiting: where its windows cannot be
// shown, the job hears "Cancel".
TEST_F(DorviskAppTest, TheSendModeAnswersTheJob) {
  testing::JobPipeRecorder pipe;
  CDorviskApp app;
  CCmdLineInfo info;
  info.m_sDriverName = u"Fax";
  // No dialog user is scoped here, so the send mode has no windows it can show and must answer
  // "Cancel" on its own.
  EXPECT_FALSE(app.Start(info));
  EXPECT_EQ(pipe.Bytes(), "Cancel");
}

TEST_F(DorviskAppTest, TheBrowserIsToldByItsName) {
  struct Case {
    const char16_t* path;
    bool internet_explorer;
  };
  const Case cases[] = {
      {u"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE", true},
      {u"/usr/bin/firefox.exe", false},
      {u"/opt/iexplore.exe/chrome.exe", true},
      {u"/usr/bin/epiphany", false},
  };
  // Indexing by &c - cases names the failing case in each message. The uppercase path and a
  // directory merely named iexplore.exe both count as Internet Explorer, so the expectations
  // require a case-insensitive match anywhere in the path.
  for (const Case& c : cases) {
    const BrowserChoice choice = ChooseBrowser(c.path);
    EXPECT_TRUE(choice.path == c.path) << (&c - cases);
    EXPECT_EQ(choice.internet_explorer, c.internet_explorer) << (&c - cases);
  }
}

}  // namespace
}  // namespace dorvisk
