// The other-settings page as the user meets it: its start, the cover-sheet
// switch and the display-width check of the subject and the body.
#include "etc_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/dialog.h"
#include "platform/user/window_focus.h"
#include "window_text.h"

namespace dorvisk {
namespace {

using platform::user::ScopedMessageBoxProvider;
using platform::user::ScriptedMessageBoxes;
using platform::user::UserClick;
using platform::user::UserType;

// MakePage is kept out of SetUp so that a test can fill strings_ first, as the width test does
// with its warning texts.
class EtcPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 700, nullptr, nullptr));
    // Only this entry is filled, so that the start test can see the TIFF button take its text from
    // the strings.
    strings_.m_sOtherSettings[11] = u"TIFF (G4)";
  }
  // Destroying the host also destroys the page, since the page is its child window.
  void TearDown() override { host_.DestroyWindow(); }
  // The page as the send view shows it on its tab.
  void MakePage() {
    ASSERT_TRUE(page_.Create(IDD_ETC_PAGE, &host_));
    page_.ShowWindow(SW_SHOW);
  }
  HWND Item(int id) const { return ::GetDlgItem(page_.m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  bool Checked(int id) const { return ::IsDlgButtonChecked(page_.m_hWnd, id) == BST_CHECKED; }
  // Types the text into an edit and takes the focus away from it, as a
  // click on another control does.
  void TypeAndLeave(int id, const std::u16string& text) {
    UserType(Item(id), text);
    ::SetFocus(Item(IDC_ETC_REPORT_ON));
    // Emptying the queue makes whatever the edit's loss of focus posted, such as a width warning,
    // happen before the test checks.
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }

  __TAG_UISTRING__ strings_;
  CWnd host_;
  // Members are built in the order they are declared, so strings_ exists before page_ takes its
  // reference to it.
  CEtcDlg page_{strings_};
};

TEST_F(EtcPageTest, ItStartsWithoutACoverSheetInTiffAndWithoutAReport) {
  MakePage();
  EXPECT_TRUE(Checked(IDC_ETC_DO_NOT_ATTACH));
  EXPECT_TRUE(Checked(IDC_ETC_TIFF)) << "TIFF, though TIFF-S is the group's first button";
  EXPECT_FALSE(Checked(IDC_ETC_TIFF_S));
  EXPECT_TRUE(Checked(IDC_ETC_REPORT_OFF));
  EXPECT_EQ(page_.m_nFileFormat, 1);
  EXPECT_EQ(testing::TextOf(Item(IDC_ETC_TIFF)), u"TIFF (G4)") << "the texts come from the UI strings";
  for (int id : {IDC_ETC_COVER_LIST, IDC_ETC_SUBJECT, IDC_ETC_BODY, IDC_ETC_SELECT_LABEL, IDC_ETC_BODY_LABEL}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_TRUE(Enabled(IDC_ETC_ATTACH));
}

TEST_F(EtcPageTest, TheCoverSheetControlsFollowTheAttachChoiceAndKeepTheirTexts) {
  MakePage();
  UserClick(Item(IDC_ETC_ATTACH));
  EXPECT_TRUE(Enabled(IDC_ETC_SUBJECT));
  EXPECT_TRUE(Enabled(IDC_ETC_COVER_LIST));
  UserType(Item(IDC_ETC_SUBJECT), u"Quarterly figures");
  ::SetFocus(Item(IDC_ETC_SUBJECT));
  UserClick(Item(IDC_ETC_DO_NOT_ATTACH));
  EXPECT_FALSE(Enabled(IDC_ETC_SUBJECT));
  EXPECT_NE(::GetFocus(), Item(IDC_ETC_SUBJECT)) << "a disabled control keeps no focus";
  EXPECT_TRUE(Checked(IDC_ETC_DO_NOT_ATTACH));
  EXPECT_FALSE(Checked(IDC_ETC_ATTACH));
  // UpdateData(TRUE) copies the controls' states into the members and must succeed before they are
  // read.
  ASSERT_TRUE(page_.UpdateData(TRUE));
  EXPECT_EQ(page_.m_nAttachCover, 0);
  EXPECT_EQ(std::u16string(page_.m_sSubject.GetString()), u"Quarterly figures") << "switched off, kept all the same";
}

TEST_F(EtcPageTest, TheWidthCheckCountsFullWidthCharactersTwice) {
  strings_.m_sMessages[5] = u"The subject is too long.";
  strings_.m_sMessages[6] = u"The message is too long.";
  MakePage();
  UserClick(Item(IDC_ETC_ATTACH));
  struct Case {
    const char* what;
    int edit;
    std::u16string text;
    bool warned;
  };
  // The subject allows 80 columns and the body 1024, with full-width characters counting 2. So 40
  // ideographs are 80 columns and pass, 41 are 82 and warn, 80 half-width kana pass, and 513
  // ideographs are 1026 columns, over the body's limit.
  const Case cases[] = {
      {"40 full-width: width 80", IDC_ETC_SUBJECT, std::u16string(40, u'あ'), false},
      {"41 full-width: width 82", IDC_ETC_SUBJECT, std::u16string(41, u'漢'), true},
      {"80 half-width katakana", IDC_ETC_SUBJECT, std::u16string(80, u'ｱ'), false},
      {"41 full-width katakana", IDC_ETC_SUBJECT, std::u16string(41, u'ア'), true},
      {"80 letters", IDC_ETC_SUBJECT, std::u16string(80, u'x'), false},
      {"a body of 513 ideographs", IDC_ETC_BODY, std::u16string(513, u'字'), true},
      {"a body of 1024 letters", IDC_ETC_BODY, std::u16string(1024, u'y'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedMessageBoxes boxes;
    // OK is scripted only where a warning is expected; shown() then tells how many boxes actually
    // came up.
    if (c.warned) boxes.Answer(IDOK);
    ScopedMessageBoxProvider scope(boxes);
    ::SetWindowTextW(Item(c.edit), u"");
    TypeAndLeave(c.edit, c.text);
    EXPECT_EQ(boxes.shown().size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(boxes.shown()[0].type & MB_ICONWARNING, MB_ICONWARNING);
      EXPECT_EQ(::GetFocus(), Item(c.edit)) << "the text gets the focus again";
    }
    EXPECT_EQ(testing::TextOf(Item(c.edit)), c.text) << "the text is kept";
  }
}

TEST_F(EtcPageTest, WithoutTheWarningTextsNoWidthIsChecked) {
  MakePage();
  UserClick(Item(IDC_ETC_ATTACH));
  ScriptedMessageBoxes boxes;
  ScopedMessageBoxProvider scope(boxes);
  // Sixty ideographs are 120 columns, over the subject's limit, yet no box comes without the
  // message texts.
  TypeAndLeave(IDC_ETC_SUBJECT, std::u16string(60, u'漢'));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(DisplayWidth, CombiningSequencesCountOnce) {
  // The combining acute joins its e, so the pair counts 1 column. A half-width kana and its
  // separate half-width voiced mark are 1 column each, 2 in all.
  EXPECT_EQ(DisplayWidth(u"e\u0301"), 1);
  EXPECT_EQ(DisplayWidth(u"が"), 2);
  EXPECT_EQ(DisplayWidth(u"ｶﾞ"), 2) << "half-width kana and its separate voiced mark";
  EXPECT_EQ(DisplayWidth(u""), 0);
}

}  // namespace
}  // namespace dorvisk
