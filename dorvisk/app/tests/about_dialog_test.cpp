/*
 * Checks that the About box shows its caption from the loaded strings, the description, version
 * and legal texts of the program's version block, and the language version with its prefix.
 */
#include "about_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/user/dialog_user.h"
#include "platform/user/window.h"
#include "window_text.h"

namespace dorvisk {
namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;

using testing::TextOf;

// The texts come from the program's own version block (the test program
// carries the program's resources) and from the loaded language texts.
TEST(AboutDialog, ShowsTheProgramsVersionBlockAndTheLanguageVersion) {
  __TAG_UISTRING__ strings;
  strings.m_sMessages[1] = u"About";
  strings.m_sMessages[7] = u"1.0.3.12";
  std::u16string title, description, version, legal, language;
  ScriptedDialogUser user;
  // The scripted user reads every text while the dialog is up and then clicks OK, so DoModal
  // returns IDOK instead of waiting.
  user.On(IDD_ABOUTBOX, [&](HWND dialog) {
    title = TextOf(dialog);
    description = TextOf(GetDlgItem(dialog, IDC_ABOUT_DESCRIPTION));
    version = TextOf(GetDlgItem(dialog, IDC_ABOUT_VERSION));
    legal = TextOf(GetDlgItem(dialog, IDC_ABOUT_LEGAL));
    language = TextOf(GetDlgItem(dialog, IDC_ABOUT_LANGUAGE));
    platform::user::UserClick(GetDlgItem(dialog, IDOK));
  });
  // The scripted user answers dialogs only while this scope lives.
  ScopedDialogUser scope(user);
  CAboutDlg about(strings);
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(title, u"About");
  EXPECT_EQ(description, u"送信ダイアログ");
  EXPECT_EQ(version, u"Version 1.0.3.12");
  EXPECT_EQ(legal, u"(C) Norvane");
  EXPECT_EQ(language, u"Language 1.0.3.12");
}

}  // namespace
}  // namespace dorvisk
