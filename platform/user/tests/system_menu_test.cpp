// The system menu, its Close item and the cursor a window shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/cursor.h"
#include "platform/user/dialog_user.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "window_recorder.h"

namespace {

using user_test::MakeWindow;

std::u16string ItemText(HMENU menu, UINT id) {
  char16_t text[64] = {};
  GetMenuStringW(menu, id, text, 64, MF_BYCOMMAND);
  return text;
}

TEST(SystemMenu, ItsItemsFollowTheWindowsStyle) {
  HWND fixed = MakeWindow("fixed", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  HMENU menu = GetSystemMenu(fixed, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(fixed, FALSE), menu) << "one menu a window";
  struct Case {
    UINT id;
    UINT state;
  };
  const Case cases[] = {{static_cast<UINT>(SC_RESTORE), MF_GRAYED}, {static_cast<UINT>(SC_MOVE), 0},
                        {static_cast<UINT>(SC_SIZE), MF_GRAYED},    {static_cast<UINT>(SC_MINIMIZE), 0},
                        {static_cast<UINT>(SC_MAXIMIZE), MF_GRAYED}, {static_cast<UINT>(SC_CLOSE), 0}};
  for (const Case& c : cases) EXPECT_EQ(GetMenuState(menu, c.id, MF_BYCOMMAND), c.state) << std::hex << c.id;
  EXPECT_EQ(GetMenuItemCount(menu), 7);
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION), MF_SEPARATOR);

  EXPECT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuW(menu, MF_STRING, 100, u"&About..."));
  EXPECT_EQ(GetMenuItemCount(menu), 9);
  EXPECT_EQ(GetMenuItemID(menu, 8), 100u);
  EXPECT_EQ(ItemText(menu, 100), u"&About...");
  EXPECT_FALSE(DestroyMenu(menu)) << "a window's system menu goes with its window";

  HWND bare = MakeWindow("bare", WS_POPUP);
  EXPECT_EQ(GetSystemMenu(bare, FALSE), nullptr);
  DestroyWindow(bare);
  DestroyWindow(fixed);
  EXPECT_EQ(GetMenuItemCount(menu), -1) << "the menu went with its window";
}

TEST(SystemMenu, AGrayedCloseItemTurnsTheCloseBoxOff) {
  HWND window = MakeWindow("closing", WS_CAPTION | WS_SYSMENU);
  HMENU menu = GetSystemMenu(window, FALSE);
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), 0u);
  platform::user::UserClose(window);
  EXPECT_TRUE(IsWindow(window)) << "the grayed Close item keeps the window";
  EXPECT_FALSE(platform::user::UserChooseSystemMenuItem(window, SC_CLOSE));
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_TRUE(platform::user::UserChooseSystemMenuItem(window, SC_CLOSE));
  EXPECT_FALSE(IsWindow(window)) << "Close closes the window again";
}

TEST(Cursor, TheClientAreaShowsTheClassCursorUnlessTheWindowSetsOne) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);

  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcW;
  cls.hCursor = arrow;
  cls.lpszClassName = u"WithArrow";
  ASSERT_NE(RegisterClassExW(&cls), 0);
  HWND top = CreateWindowExW(0, u"WithArrow", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"WithArrow", u"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  SetCursor(wait);
  SendMessageW(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTNOWHERE, 0));
  EXPECT_EQ(GetCursor(), wait) << "outside the client area nothing is set";
  EXPECT_TRUE(SendMessageW(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, 0)));
  EXPECT_EQ(GetCursor(), arrow);
  DestroyWindow(top);
  UnregisterClassW(u"WithArrow", nullptr);
}

}  // namespace
