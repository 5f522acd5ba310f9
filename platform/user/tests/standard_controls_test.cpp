// The standard controls: which change notifies its parent and which does
// not, the edit's limit and filters, check boxes and radio groups, list
// boxes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_focus.h"

namespace {

using Notification = std::pair<int, int>;  // control id, code
std::vector<Notification> g_notifications;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    g_notifications.emplace_back(LOWORD(static_cast<DWORD>(wparam)), HIWORD(static_cast<DWORD>(wparam)));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASSW record{};
      record.lpfnWndProc = ParentProc;
      record.lpszClassName = u"ControlParent";
      return RegisterClassW(&record) != 0;
    }();
    ASSERT_TRUE(registered);
    parent_ = CreateWindowExW(0, u"ControlParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    g_notifications.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND Make(const char16_t* class_name, DWORD style, int id, const char16_t* text = u"") {
    HWND control = CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent_,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }

  // The notifications so far, emptied.
  std::vector<Notification> Take() { return std::exchange(g_notifications, {}); }

  HWND parent_ = nullptr;
};

std::u16string TextOf(HWND window) {
  WCHAR text[256];
  int length = GetWindowTextW(window, text, 256);
  return std::u16string(text, static_cast<std::size_t>(length));
}

TEST_F(ControlTest, EditNotifiesTypingAndSetTextButNotItsQueries) {
  HWND edit = Make(WC_EDITW, WS_TABSTOP, 10);
  SetFocus(edit);
  EXPECT_EQ(Take(), (std::vector<Notification>{{10, EN_SETFOCUS}}));

  platform::user::UserType(edit, u"ab");
  EXPECT_EQ(TextOf(edit), u"ab");
  EXPECT_EQ(Take(), (std::vector<Notification>{{10, EN_UPDATE}, {10, EN_CHANGE}, {10, EN_UPDATE}, {10, EN_CHANGE}}));

  // SetWindowTextW notifies as on Win32; the limit and selection calls do not.
  SetWindowTextW(edit, u"xyz");
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(Take(), (std::vector<Notification>{{10, EN_UPDATE}, {10, EN_CHANGE}}));

  // Typing over the whole selection replaces it; Backspace removes a character.
  platform::user::UserType(edit, u"q\b");
  EXPECT_EQ(TextOf(edit), u"");
  Take();
  SetFocus(parent_);
  EXPECT_EQ(Take(), (std::vector<Notification>{{10, EN_KILLFOCUS}}));
}

TEST_F(ControlTest, EditHoldsTypedTextToItsLimitAndFilters) {
  struct Case {
    const char* name;
    DWORD style;
    WPARAM limit;
    const char16_t* typed;
    const char16_t* kept;
    bool max_text;
  };
  constexpr Case kCases[] = {
      {"the limit refuses what is beyond it", 0, 4, u"abcdef", u"abcd", true},
      {"digits only", ES_NUMBER, 10, u"1a2-3 ", u"123", false},
      {"upper case", ES_UPPERCASE, 10, u"aBc", u"ABC", false},
      {"read-only takes nothing", ES_READONLY, 10, u"abc", u"", false},
      {"control characters are never text", 0, 10, u"a\tb\rc\x1b", u"abc", false},
      {"limit 0 is the largest", 0, 0, u"abcdef", u"abcdef", false},
  };
  int id = 20;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND edit = Make(WC_EDITW, c.style, ++id);
    SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
    Take();
    platform::user::UserType(edit, c.typed);
    EXPECT_EQ(TextOf(edit), c.kept);
    bool max_text = false;
    for (const Notification& n : Take()) max_text |= n.second == EN_MAXTEXT;
    EXPECT_EQ(max_text, c.max_text);
    DestroyWindow(edit);
  }
}

TEST_F(ControlTest, SetTextIsNotHeldToTheLimitAndPasswordEditsMask) {
  HWND edit = Make(WC_EDITW, ES_PASSWORD, 30);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  SetWindowTextW(edit, u"longer");
  EXPECT_EQ(TextOf(edit), u"longer");
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
  HWND plain = Make(WC_EDITW, 0, 31);
  EXPECT_EQ(SendMessageW(plain, EM_GETPASSWORDCHAR, 0, 0), 0);
  EXPECT_EQ(SendMessageW(plain, EM_GETLIMITTEXT, 0, 0), 30000);
}

// What the clipboard holds as text; empty when it holds none.
std::u16string ClipboardText() {
  EXPECT_TRUE(OpenClipboard(nullptr));
  std::u16string text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::u16string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* units = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = 0;
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST_F(ControlTest, EditCutsCopiesAndPastesThroughTheClipboard) {
  HWND edit = Make(WC_EDITW, 0, 40, u"");
  platform::user::UserType(edit, u"fax 0312");
  SendMessageW(edit, EM_SETSEL, 4, 8);
  platform::user::UserType(edit, u"\x03");  // Ctrl+C
  EXPECT_EQ(ClipboardText(), u"0312");
  platform::user::UserType(edit, u"\x18");  // Ctrl+X
  EXPECT_EQ(TextOf(edit), u"fax ");
  SendMessageW(edit, EM_SETSEL, 0, 0);
  platform::user::UserType(edit, u"\x16");  // Ctrl+V at the start
  EXPECT_EQ(TextOf(edit), u"0312fax ");
  // Paste is held to the limit; a read-only edit takes none, a password
  // edit gives none away.
  SendMessageW(edit, EM_LIMITTEXT, 10, 0);
  SetClipboardText(u"+81 abc");
  SendMessageW(edit, EM_SETSEL, 8, 8);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), u"0312fax +8");
  HWND read_only = Make(WC_EDITW, ES_READONLY, 41, u"kept");
  SendMessageW(read_only, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(read_only), u"kept");
  HWND password = Make(WC_EDITW, ES_PASSWORD, 42, u"secret");
  SendMessageW(password, EM_SETSEL, 0, 6);
  SendMessageW(password, WM_COPY, 0, 0);
  SendMessageW(password, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), u"+81 abc");
  EXPECT_EQ(TextOf(password), u"secret");
  // The clipboard has one opener at a time.
  ASSERT_TRUE(OpenClipboard(nullptr));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
}

TEST_F(ControlTest, CheckBoxesToggleOnClicksOnlyAndNotifyThem) {
  HWND box = Make(WC_BUTTONW, BS_AUTOCHECKBOX, 40);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(Take().empty());
  platform::user::UserClick(box);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Take(), (std::vector<Notification>{{40, BN_CLICKED}}));
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Take(), (std::vector<Notification>{{40, BN_CLICKED}}));
  // A disabled box is not clicked; a plain check box does not toggle itself.
  EnableWindow(box, FALSE);
  platform::user::UserClick(box);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  HWND manual = Make(WC_BUTTONW, BS_CHECKBOX, 41);
  platform::user::UserClick(manual);
  EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Take(), (std::vector<Notification>{{41, BN_CLICKED}}));
  // A group box is never clicked.
  HWND group = Make(WC_BUTTONW, BS_GROUPBOX, 42);
  platform::user::UserClick(group);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlTest, RadioGroupsKeepOneChoice) {
  HWND one = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 51);
  HWND two = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 52);
  HWND three = Make(WC_BUTTONW, BS_AUTORADIOBUTTON, 53);
  HWND other = Make(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 54);
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  CheckRadioButton(parent_, 51, 53, 51);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 51), BST_CHECKED);
  platform::user::UserClick(three);
  EXPECT_EQ(SendMessageW(one, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The next group keeps its own choice.
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Take(), (std::vector<Notification>{{53, BN_CLICKED}}));
  CheckDlgButton(parent_, 53, BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 53), BST_UNCHECKED);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlTest, ListBoxNotifiesTheUsersSelectionOnly) {
  HWND list = Make(WC_LISTBOXW, LBS_NOTIFY, 60);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"alice")), 0);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"bob")), 1);
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"carol")), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Take().empty());

  platform::user::UserSelectLine(list, 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  platform::user::UserSelectLine(list, 2);  // the same line again: no change
  EXPECT_EQ(Take(), (std::vector<Notification>{{60, LBN_SELCHANGE}}));

  WCHAR text[16];
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 2, 0), 3);
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_EQ(std::u16string(text), u"bob");
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ALICE")), 1);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 250, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 250);
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 3, 0), LB_ERR);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlTest, SortedListBoxAndOneWithoutNotify) {
  HWND list = Make(WC_LISTBOXW, LBS_SORT, 61);
  for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"bravo"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  std::vector<std::u16string> lines;
  for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
    WCHAR text[16];
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"Alpha", u"bravo", u"charlie", u"delta"}));
  platform::user::UserSelectLine(list, 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Take().empty());
}

}  // namespace

namespace {

TEST_F(ControlTest, ProgressBarKeepsItsPositionWithinItsRange) {
  HWND bar = Make(PROGRESS_CLASSW, 0, 70);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 40, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 250, 0), 40);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(-5), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_DELTAPOS, 30, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 30);
  // A smaller range brings the position into it.
  EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 20)), static_cast<LRESULT>(MAKELONG(0, 100)));
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 20);
  SendMessageW(bar, PBM_SETSTEP, 15, 0);
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 15);  // past the end, round from the start
  EXPECT_TRUE(Take().empty());
}

}  // namespace

namespace {

std::u16string ShownText(HWND window) {
  WCHAR text[64];
  int length = GetWindowTextW(window, text, 64);
  return std::u16string(text, static_cast<std::size_t>(length));
}

TEST_F(ControlTest, ComboBoxNotifiesTheUsersChoiceAndTypingOnly) {
  HWND list = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_SORT, 80);
  for (const char16_t* name : {u"TIFF", u"PDF", u"jpeg"}) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  EXPECT_EQ(SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"pdf")), 1);
  EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 0, 0), 0);
  EXPECT_EQ(ShownText(list), u"jpeg");
  EXPECT_EQ(SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ti")), 2);
  EXPECT_EQ(ShownText(list), u"TIFF");
  SendMessageW(list, CB_SETITEMDATA, 2, 77);
  EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, 2, 0), 77);
  EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(ShownText(list), u"");
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  SetFocus(list);
  Take();

  platform::user::UserPressKey(VK_DOWN);
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(ShownText(list), u"PDF");
  platform::user::UserType(list, u"x");  // a drop-down list takes no text
  EXPECT_EQ(ShownText(list), u"PDF");
  EXPECT_EQ(Take(), (std::vector<Notification>{{80, CBN_SELCHANGE}}));

  HWND typed = Make(WC_COMBOBOXW, CBS_DROPDOWN, 81);
  SendMessageW(typed, CB_LIMITTEXT, 3, 0);
  Take();
  platform::user::UserType(typed, u"abcd");
  EXPECT_EQ(ShownText(typed), u"abc");
  std::vector<Notification> notes = Take();
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(notes[notes.size() - 2], (Notification{81, CBN_EDITUPDATE}));
  EXPECT_EQ(notes.back(), (Notification{81, CBN_EDITCHANGE}));
}

}  // namespace

namespace {

std::vector<UINT> g_tab_codes;
bool g_refuse_change = false;

LRESULT CALLBACK TabParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    g_tab_codes.push_back(header->code);
    EXPECT_EQ(header->idFrom, wparam);
    return header->code == TCN_SELCHANGING && g_refuse_change;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST(TabControl, TheUsersClickNotifiesAndMayBeRefused) {
  static const bool registered = [] {
    WNDCLASSW record{};
    record.lpfnWndProc = TabParentProc;
    record.lpszClassName = u"TabParent";
    return RegisterClassW(&record) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND parent = CreateWindowExW(0, u"TabParent", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, parent,
                              reinterpret_cast<HMENU>(90), nullptr, nullptr);
  ASSERT_NE(tabs, nullptr);
  for (const char16_t* name : {u"Address book", u"Other settings"}) {
    std::u16string text(name);
    TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, text.data(), 0, -1, 7};
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                 reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_TRUE(g_tab_codes.empty());

  g_refuse_change = true;
  platform::user::UserSelectTab(tabs, 1);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  g_refuse_change = false;
  platform::user::UserSelectTab(tabs, 1);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_tab_codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));

  WCHAR text[8];
  TCITEMW read{TCIF_TEXT | TCIF_PARAM, 0, 0, text, 8, 0, 0};
  EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(text), u"Other s");  // held to the caller's buffer
  EXPECT_EQ(read.lParam, 7);
  DestroyWindow(parent);
}

}  // namespace

namespace {

struct ListNote {
  UINT code;
  int item;
  UINT old_state;
  UINT new_state;
};
std::vector<ListNote> g_list_notes;
bool g_refuse_state_change = false;

LRESULT CALLBACK ListParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* note = reinterpret_cast<const NMLISTVIEW*>(lparam);
    g_list_notes.push_back({note->hdr.code, note->hdr.code == LVN_COLUMNCLICK ? note->iSubItem : note->iItem,
                            note->uOldState, note->uNewState});
    return note->hdr.code == LVN_ITEMCHANGING && g_refuse_state_change;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

int CALLBACK ByNumberDescending(LPARAM a, LPARAM b, LPARAM sort) {
  EXPECT_EQ(sort, 5);
  return a > b ? -1 : (a < b ? 1 : 0);
}

TEST(ListView, RowsColumnsStatesAndTheirNotifications) {
  static const bool registered = [] {
    WNDCLASSW record{};
    record.lpfnWndProc = ListParentProc;
    record.lpszClassName = u"ListParent";
    return RegisterClassW(&record) != 0;
  }();
  ASSERT_TRUE(registered);
  g_list_notes.clear();
  HWND parent = CreateWindowExW(0, u"ListParent", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent,
                              reinterpret_cast<HMENU>(95), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  std::u16string name = u"Name", fax = u"Fax";
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 120, name.data(), 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  column.pszText = fax.data();
  column.cx = 100;
  EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
  struct Entry {
    const char16_t* name;
    const char16_t* fax;
    LPARAM number;
  };
  constexpr Entry kEntries[] = {{u"Ann", u"0311", 2}, {u"Ben", u"0322", 9}, {u"Cho", u"0333", 4}};
  for (const Entry& entry : kEntries) {
    std::u16string text(entry.name), number(entry.fax);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = text.data();
    item.lParam = entry.number;
    item.iImage = 1;
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = number.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
  }
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(g_list_notes.empty());

  // A program's state change notifies, as on Win32.
  LVITEMW select{};
  select.state = LVIS_SELECTED;
  select.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));
  ASSERT_EQ(g_list_notes.size(), 2u);
  EXPECT_EQ(g_list_notes[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(g_list_notes[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(g_list_notes[1].new_state, LVIS_SELECTED);
  g_list_notes.clear();

  // The user's click selects the row alone; a refused change stays undone.
  platform::user::UserClickRow(list, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
  g_refuse_state_change = true;
  platform::user::UserClickRow(list, 1);
  g_refuse_state_change = false;
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  g_list_notes.clear();

  platform::user::UserClickColumn(list, 1);
  ASSERT_EQ(g_list_notes.size(), 1u);
  EXPECT_EQ(g_list_notes[0].code, LVN_COLUMNCLICK);
  EXPECT_EQ(g_list_notes[0].item, 1);

  // Sorted by the caller's comparison of the rows' numbers: 9, 4, 2.
  EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 5, reinterpret_cast<LPARAM>(&ByNumberDescending)));
  WCHAR text[8];
  LVITEMW read{};
  read.iSubItem = 1;
  read.pszText = text;
  read.cchTextMax = 8;
  SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(std::u16string(text), u"0322");
  // The selection moved with its row (Ann, now last).
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  read.mask = LVIF_PARAM | LVIF_IMAGE;
  read.iItem = 1;
  read.iSubItem = 0;
  EXPECT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.lParam, 4);
  EXPECT_EQ(read.iImage, 1);

  g_list_notes.clear();
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
  ASSERT_EQ(g_list_notes.size(), 1u);
  EXPECT_EQ(g_list_notes[0].code, LVN_DELETEITEM);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  DestroyWindow(parent);
}

// A view reads the columns back to draw the header: text (cut to the
// caller's buffer), width, format and sub-item, each only as the mask asks.
TEST(ListView, ColumnsReadBackAsTheirMaskAsks) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  std::u16string name = u"Name", number = u"Fax number";
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, 2, 120, name.data(), 0, 0, 0, 0, 0, 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  column = LVCOLUMNW{LVCF_TEXT | LVCF_WIDTH, 0, 90, number.data(), 0, 0, 0, 0, 0, 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));

  struct Case {
    WPARAM column;
    UINT mask;
    int buffer;
    std::u16string text;
    int width;
    int format;
    int sub_item;
  };
  const Case kCases[] = {
      {0, LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM, 32, u"Name", 120, 2, 0},
      {1, LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM, 32, u"Fax number", 90, -1, 1},
      {1, LVCF_TEXT, 4, u"Fax", -1, -1, -1},  // cut, terminated
      {0, LVCF_WIDTH, 32, u"untouched", 120, -1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.column));
    std::u16string buffer = u"untouched";
    buffer.resize(32);
    LVCOLUMNW asked{c.mask, -1, -1, buffer.data(), c.buffer, -1, 0, 0, 0, 0, 0};
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNW, c.column, reinterpret_cast<LPARAM>(&asked)), TRUE);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
    EXPECT_EQ(asked.cx, c.width);
    EXPECT_EQ(asked.fmt, c.format);
    EXPECT_EQ(asked.iSubItem, c.sub_item);
  }
  LVCOLUMNW beyond{LVCF_WIDTH, 0, -1, nullptr, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&beyond)), FALSE);
  EXPECT_EQ(beyond.cx, -1);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNW, 0, 0), FALSE);
  DestroyWindow(list);
}

}  // namespace
