// Registered messages, key translation, filters and the quit request.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "window_recorder.h"

namespace {

using user_test::MakeWindow;

TEST(RegisterWindowMessage, OneNumberForOneNameFromTheAtomTable) {
  UINT first = RegisterWindowMessageW(u"NorvaneTaskbarCreated");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"norvanetaskbarcreated"), first) << "the name's case is ignored";
  EXPECT_NE(RegisterWindowMessageW(u"NorvaneOther"), first);
  user_test::RegisterRecordingClass();
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  BOOL class_atom = GetClassInfoExW(nullptr, user_test::kRecordingClass, &info);
  EXPECT_EQ(RegisterWindowMessageW(user_test::kRecordingClass), static_cast<UINT>(class_atom))
      << "class names and messages share the table";
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

TEST(TranslateMessage, PostsACharacterOnlyForKeysThatNeedNoLayout) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  struct KeyCase {
    UINT message;
    WPARAM key;
    BOOL translated;
    UINT posted;  // 0: nothing
  };
  constexpr KeyCase kKeys[] = {
      {WM_KEYDOWN, VK_RETURN, TRUE, WM_CHAR},   {WM_KEYDOWN, VK_ESCAPE, TRUE, WM_CHAR},
      {WM_SYSKEYDOWN, VK_SPACE, TRUE, WM_SYSCHAR}, {WM_KEYDOWN, 'A', TRUE, 0},
      {WM_KEYUP, VK_RETURN, TRUE, 0},           {WM_COMMAND, VK_RETURN, FALSE, 0},
  };
  for (const KeyCase& key : kKeys) {
    SCOPED_TRACE(key.key);
    MSG message{window, key.message, key.key, 0x1C0001, 0, {}};
    EXPECT_EQ(TranslateMessage(&message), key.translated);
    MSG posted{};
    if (key.posted) {
      ASSERT_TRUE(PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE));
      EXPECT_EQ(posted.message, key.posted);
      EXPECT_EQ(posted.wParam, key.key);
      EXPECT_EQ(posted.hwnd, window);
    }
    EXPECT_FALSE(PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE));
  }
  DestroyWindow(window);
}

// A person types "y f" faster than the program takes the keys: the space's
// character, which TranslateMessage makes, comes before the letter queued
// behind the space's key.
TEST(TranslateMessage, AKeysCharacterComesBeforeTheKeysQueuedAfterIt) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  std::u16string typed;
  user_test::Recorder::Get().React(window, WM_CHAR, [&typed](HWND, UINT, WPARAM character, LPARAM) {
    typed += static_cast<char16_t>(character);
    return std::optional<LRESULT>(0);
  });
  PostMessageW(window, WM_CHAR, 'y', 1);
  PostMessageW(window, WM_KEYDOWN, VK_SPACE, 1);
  PostMessageW(window, WM_KEYUP, VK_SPACE, 0xC0000001);
  PostMessageW(window, WM_CHAR, 'f', 1);
  PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(window, WM_CHAR, 'g', 1);
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(typed, u"y f\rg");
  DestroyWindow(window);
}

TEST(GetMessage, QuitEndsTheLoopAndAGoneFilterWindowIsAnError) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  PostQuitMessage(1);
  PostQuitMessage(7);  // the code is replaced
  MSG message{};
  EXPECT_EQ(GetMessageW(&message, window, WM_USER, WM_USER), FALSE) << "WM_QUIT passes every filter";
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "taken once";

  PostQuitMessage(2);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) << "left in place, still pending";
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

  DestroyWindow(window);
  SetLastError(0);
  EXPECT_EQ(GetMessageW(&message, window, 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST(PostMessage, ThreadMessagesOnlyFilterAndWaitMessage) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  PostMessageW(window, WM_USER + 1, 0, 0);
  PostMessageW(nullptr, WM_USER + 2, 5, 6);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2u);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.lParam, 6);
  EXPECT_EQ(DispatchMessageW(&message), 0) << "a message with no window is not dispatched";
  EXPECT_FALSE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  // A message arrived since the thread last looked: WaitMessage returns at once.
  PostMessageW(window, WM_USER + 3, 0, 0);
  EXPECT_TRUE(WaitMessage());
  DestroyWindow(window);
}

}  // namespace
