// CDialog with a message map and data exchange, on the headless window
// core, driven as the user would drive it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/controls.h"
#include "classlib/data_exchange.h"
#include "classlib/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/window_focus.h"

namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserType;

constexpr WORD kPortDialog = 200;
constexpr WORD kNoticeDialog = 201;

class CPortDlg : public CDialog {
 public:
  CPortDlg() : CDialog(kPortDialog) {}

  int m_nSecure = 0;
  int m_nPort = 80;
  CString m_csName = u"guest";
  CButton m_btnSecure;
  std::vector<std::u16string> events;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 2102, m_btnSecure);
    DDX_Check(pDX, 2102, m_nSecure);
    DDX_Text(pDX, 2100, m_nPort);
    DDX_Text(pDX, 2104, m_csName);
    DDV_MaxChars(pDX, m_csName, 8);
  }
  void OnSecure() { events.push_back(m_btnSecure.GetCheck() ? u"secure on" : u"secure off"); }
  void OnNameChange() {
    CString text;
    GetDlgItemText(2104, text);
    events.push_back(u"name " + std::u16string(text.GetString()));
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPortDlg, CDialog)
  ON_BN_CLICKED(2102, OnSecure)
  ON_EN_CHANGE(2104, OnNameChange)
END_MESSAGE_MAP()

void TypeOver(HWND dialog, int id, std::u16string_view text) {
  HWND edit = GetDlgItem(dialog, id);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  UserType(edit, text);
}

TEST(DialogClass, InitLoadsTheMembersAndOkReadsThemBack) {
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  CPortDlg dialog;
  std::u16string port_shown;
  LRESULT name_limit = 0;
  user.On(kPortDialog, [&](HWND hwnd) {
    WCHAR text[16];
    GetDlgItemTextW(hwnd, 2100, text, 16);
    port_shown = text;
    name_limit = SendDlgItemMessageW(hwnd, 2104, EM_GETLIMITTEXT, 0, 0);
    TypeOver(hwnd, 2100, u"8080");
    TypeOver(hwnd, 2104, u"ab");
    UserClick(GetDlgItem(hwnd, 2102));
    UserClick(GetDlgItem(hwnd, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(port_shown, u"80");
  EXPECT_EQ(name_limit, 8);  // DDV_MaxChars limits the edit while loading
  EXPECT_EQ(dialog.m_nPort, 8080);
  EXPECT_EQ(dialog.m_nSecure, 1);
  EXPECT_EQ(std::u16string(dialog.m_csName.GetString()), u"ab");
  // Loading the name notified EN_CHANGE too (SetWindowTextW does on Win32).
  EXPECT_EQ(dialog.events,
            (std::vector<std::u16string>{u"name guest", u"name a", u"name ab", u"secure on"}));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogClass, APortThatDoesNotParseKeepsTheDialogOpen) {
  struct Case {
    const char16_t* typed;
    bool parses;
    int value;
  };
  constexpr Case kCases[] = {
      {u" 42 ", true, 42},   {u"-5", true, -5},      {u"+7", true, 7},
      {u"", false, 0},       {u"abc", false, 0},     {u"4 2", false, 0},
      {u"8o", false, 0},     {u"2147483648", false, 0}, {u"-2147483648", true, -2147483647 - 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    platform::user::ScriptedMessageBoxes boxes;
    platform::user::ScopedMessageBoxProvider boxes_in_force(boxes);
    boxes.Answer(IDOK);
    ScriptedDialogUser user;
    ScopedDialogUser in_force(user);
    int focus_after = 0;
    CPortDlg dialog;
    user.On(kPortDialog, [&](HWND hwnd) {
      HWND port = GetDlgItem(hwnd, 2100);
      SetWindowTextW(port, c.typed);
      UserClick(GetDlgItem(hwnd, IDOK));
      focus_after = GetDlgCtrlID(GetFocus());
    });
    // A second visit when the first OK was refused: Cancel.
    user.On(kPortDialog, [&](HWND hwnd) { UserClick(GetDlgItem(hwnd, IDCANCEL)); });

    INT_PTR result = dialog.DoModal();
    if (c.parses) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(dialog.m_nPort, c.value);
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, kAfxParseIntText);
      EXPECT_EQ(boxes.shown()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
      EXPECT_EQ(focus_after, 2100);
      // The failed exchange changed nothing after it.
      EXPECT_EQ(std::u16string(dialog.m_csName.GetString()), u"guest");
    }
  }
}

TEST(DialogClass, ANameBeyondItsFieldIsRefusedOnOk) {
  platform::user::ScriptedMessageBoxes boxes;
  platform::user::ScopedMessageBoxProvider boxes_in_force(boxes);
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  CPortDlg dialog;
  user.On(kPortDialog, [&](HWND hwnd) {
    // A program may set more than the limit; OK refuses it.
    SetDlgItemTextW(hwnd, 2104, u"ninechars");
    UserClick(GetDlgItem(hwnd, IDOK));
  });
  user.On(kPortDialog, [&](HWND hwnd) {
    TypeOver(hwnd, 2104, u"typed-far-too-long");
    UserClick(GetDlgItem(hwnd, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, u"Enter no more than 8 characters.");
  // Typing stops at the field's limit.
  EXPECT_EQ(std::u16string(dialog.m_csName.GetString()), u"typed-fa");
}

class CNotice : public CDialog {
 public:
  CNotice() : CDialog(kNoticeDialog) {}
  int destroyed = 0;
  int cancelled = 0;

 protected:
  void OnCancel() override {
    ++cancelled;
    DestroyWindow();
  }
  void PostNcDestroy() override { ++destroyed; }
};

TEST(DialogClass, ModelessDialogOutlivesItsWindowAndIsLetGo) {
  CNotice notice;
  ASSERT_TRUE(notice.Create(kNoticeDialog));
  HWND hwnd = notice.m_hWnd;
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &notice);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  notice.SetDlgItemText(2114, u"working");
  CString text;
  notice.GetDlgItemText(2114, text);
  EXPECT_EQ(std::u16string(text.GetString()), u"working");

  MSG escape{hwnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_TRUE(notice.PreTranslateMessage(&escape));
  EXPECT_EQ(notice.cancelled, 1);
  EXPECT_EQ(notice.destroyed, 1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(notice.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

}  // namespace
