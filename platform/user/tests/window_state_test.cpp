// Text, enabled and visible state, activation, focus and the foreground.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "window_recorder.h"

namespace {

using user_test::MakeWindow;
using user_test::Recorder;
using Lines = std::vector<std::string>;

TEST(WindowText, SetGetAndTruncate) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  Recorder::Get().Take();
  EXPECT_TRUE(SetWindowTextW(window, u"通信設定"));
  EXPECT_EQ(Recorder::Get().Take(), Lines{"WM_SETTEXT w"});
  char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetWindowTextW(window, buffer, 8), 4);
  EXPECT_EQ(std::u16string(buffer), u"通信設定");
  EXPECT_EQ(GetWindowTextW(window, buffer, 3), 2) << "nMaxCount - 1 characters and a terminator";
  EXPECT_EQ(std::u16string(buffer), u"通信");
  EXPECT_EQ(GetWindowTextLengthW(window), 4);
  EXPECT_TRUE(SetWindowTextW(window, nullptr));
  EXPECT_EQ(GetWindowTextLengthW(window), 0);

  DestroyWindow(window);
  buffer[0] = u'x';
  SetLastError(0);
  EXPECT_EQ(GetWindowTextW(window, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0) << "a handle that is no window leaves an empty buffer";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(SetWindowTextW(window, u"x"));
}

TEST(WindowText, ADialogItemIsFoundByItsId) {
  HWND dialog = MakeWindow("dialog", WS_POPUP);
  HWND item = MakeWindow("item", WS_CHILD, dialog, 1601);
  EXPECT_TRUE(SetDlgItemTextW(dialog, 1601, u"Mode"));
  char16_t buffer[16] = {};
  GetWindowTextW(item, buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"Mode");
  SetLastError(0);
  EXPECT_FALSE(SetDlgItemTextW(dialog, 1602, u"Simple Mode"));
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  DestroyWindow(dialog);
}

TEST(EnableWindow, MessagesAndTheFocus) {
  HWND dialog = MakeWindow("dialog", WS_POPUP | WS_VISIBLE);
  HWND edit = MakeWindow("edit", WS_CHILD | WS_VISIBLE, dialog, 2100);
  SetFocus(edit);
  Recorder::Get().Take();

  EXPECT_FALSE(EnableWindow(edit, FALSE)) << "it was enabled";
  EXPECT_EQ(Recorder::Get().Take(), (Lines{"WM_CANCELMODE edit", "WM_KILLFOCUS edit", "WM_ENABLE edit"}));
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & WS_DISABLED);

  EXPECT_TRUE(EnableWindow(edit, FALSE)) << "already disabled: no change";
  EXPECT_TRUE(Recorder::Get().Take().empty());
  EXPECT_TRUE(EnableWindow(edit, TRUE));
  EXPECT_EQ(Recorder::Get().Take(), Lines{"WM_ENABLE edit"});
  EXPECT_TRUE(IsWindowEnabled(edit));
  DestroyWindow(dialog);
}

TEST(ShowWindow, ShowHideAndVisibilityThroughParents) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW);
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, frame, 1);
  EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);
  Recorder::Get().Take();
  EXPECT_FALSE(ShowWindow(frame, SW_SHOWNA));
  EXPECT_EQ(Recorder::Get().Take(),
            (Lines{"WM_SHOWWINDOW frame", "WM_WINDOWPOSCHANGING frame", "WM_WINDOWPOSCHANGED frame"}));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetActiveWindow(), nullptr) << "SW_SHOWNA does not activate";
  EXPECT_TRUE(ShowWindow(frame, SW_SHOW));
  EXPECT_TRUE(Recorder::Get().Take().empty()) << "showing a shown window sends nothing";

  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_EQ(Recorder::Get().Take(),
            (Lines{"WM_SHOWWINDOW child", "WM_WINDOWPOSCHANGING child", "WM_WINDOWPOSCHANGED child"}));
  EXPECT_FALSE(ShowWindow(child, SW_HIDE));
  EXPECT_TRUE(Recorder::Get().Take().empty());
  DestroyWindow(frame);
}

TEST(ShowWindow, MinimiseMaximiseAndRestore) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 0, RECT{100, 50, 500, 350});
  ShowWindow(frame, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(frame));
  RECT rect{};
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.left, -32000);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "SW_MINIMIZE hands activation on";
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(frame, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(placement.rcNormalPosition.left, 100);
  EXPECT_EQ(placement.rcNormalPosition.bottom, 350);

  Recorder::Get().Take();
  ShowWindow(frame, SW_RESTORE);
  Lines lines = Recorder::Get().Take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WM_SIZE frame"), lines.end());
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.bottom, 350);
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_EQ(GetActiveWindow(), frame);

  ShowWindow(frame, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(frame));
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.right - rect.left, 1920 + 8) << "the work area and a sizing frame on each side";
  SendMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(frame));
  SendMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(frame)) << "SC_CLOSE sends WM_CLOSE, which destroys";
}

TEST(Activation, ActivatingAnotherWindowDeactivatesTheFirst) {
  HWND first = MakeWindow("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND second = MakeWindow("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetForegroundWindow(), second);
  Recorder::Get().Take();
  EXPECT_EQ(SetActiveWindow(first), second);
  EXPECT_EQ(Recorder::Get().Take(), (Lines{"WM_NCACTIVATE second", "WM_ACTIVATE second", "WM_NCACTIVATE first",
                                           "WM_ACTIVATE first", "WM_KILLFOCUS second", "WM_SETFOCUS first"}));
  EXPECT_EQ(GetFocus(), first);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(SetActiveWindow(first), first);
  EXPECT_TRUE(Recorder::Get().Take().empty());
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(Activation, AFocusTheNewWindowDoesNotTakeLeaves) {
  HWND first = MakeWindow("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND second = MakeWindow("second", WS_OVERLAPPEDWINDOW);
  // second handles WM_ACTIVATE itself and takes no focus.
  Recorder::Get().React(second, WM_ACTIVATE, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; });
  SetActiveWindow(second);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(Focus, SetFocusActivatesTheTopLevelWindowFirst) {
  HWND a = MakeWindow("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = MakeWindow("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = MakeWindow("edit", WS_CHILD | WS_VISIBLE, a, 1);
  ASSERT_EQ(GetActiveWindow(), b);
  Recorder::Get().Take();
  EXPECT_EQ(SetFocus(edit), b);
  EXPECT_EQ(Recorder::Get().Take(),
            (Lines{"WM_NCACTIVATE b", "WM_ACTIVATE b", "WM_NCACTIVATE a", "WM_ACTIVATE a", "WM_KILLFOCUS b",
                   "WM_SETFOCUS a", "WM_KILLFOCUS a", "WM_SETFOCUS edit"}));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetActiveWindow(), a);

  // Destroying the focused child moves the focus to its parent.
  Recorder::Get().Take();
  DestroyWindow(edit);
  EXPECT_EQ(GetFocus(), a);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(Focus, AWindowOfAnotherThreadIsRefused) {
  HWND mine = MakeWindow("mine", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::thread other([mine] {
    EXPECT_EQ(SetFocus(mine), nullptr);
    EXPECT_EQ(GetFocus(), nullptr) << "each thread has its own focus";
    EXPECT_EQ(SetActiveWindow(mine), nullptr);
  });
  other.join();
  EXPECT_EQ(GetFocus(), mine);
  DestroyWindow(mine);
}

TEST(Foreground, AWindowOfAnotherThreadIsActivatedOnItsThread) {
  std::promise<HWND> made;
  std::promise<void> done;
  std::atomic<HWND> active_there{nullptr};
  std::thread owner([&] {
    HWND own = MakeWindow("theirs", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(nullptr);
    Recorder::Get().React(own, WM_USER + 1, [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
      active_there = GetActiveWindow();
      PostQuitMessage(0);
      return 0;
    });
    made.set_value(own);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(own);
  });
  HWND theirs = made.get_future().get();
  EXPECT_TRUE(SetForegroundWindow(theirs));
  EXPECT_EQ(GetForegroundWindow(), theirs);
  PostMessageW(theirs, WM_USER + 1, 0, 0);  // after the activation, which came as a sent call
  owner.join();
  EXPECT_EQ(active_there.load(), theirs);
}

TEST(AttachThreadInput, AnswersAsWindowsDoes) {
  MakeWindow("mine", WS_OVERLAPPEDWINDOW);
  DWORD self = GetCurrentThreadId();
  std::promise<DWORD> id;
  std::promise<void> done;
  std::thread other([&] {
    MakeWindow("theirs", WS_OVERLAPPEDWINDOW);
    id.set_value(GetCurrentThreadId());
    done.get_future().wait();
  });
  DWORD theirs = id.get_future().get();
  EXPECT_TRUE(AttachThreadInput(theirs, self, TRUE));
  EXPECT_TRUE(AttachThreadInput(theirs, self, FALSE));
  SetLastError(0);
  EXPECT_FALSE(AttachThreadInput(theirs, self, FALSE)) << "nothing to detach";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(AttachThreadInput(self, self, TRUE));
  EXPECT_FALSE(AttachThreadInput(self, 0, TRUE)) << "no queue";
  done.set_value();
  other.join();
}

}  // namespace

namespace {

TEST(SetWindowPos, AWindowOfAnotherThreadIsMovedThereAndItsErrorComesBack) {
  std::promise<std::pair<HWND, HWND>> made;
  std::promise<void> done;
  std::thread owner([&] {
    HWND parent = MakeWindow("parent", WS_POPUP);
    HWND child = MakeWindow("child", WS_CHILD, parent, 1);
    made.set_value({parent, child});
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(parent);
  });
  auto [parent, child] = made.get_future().get();
  EXPECT_TRUE(MoveWindow(child, 3, 4, 50, 60, TRUE));
  RECT rect{};
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect.right - rect.left, 50);
  SetLastError(0);
  EXPECT_FALSE(SetWindowPos(child, parent, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) << "its parent is no sibling";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DWORD thread = GetWindowThreadProcessId(parent, nullptr);
  PostThreadMessageW(thread, WM_QUIT, 0, 0);
  owner.join();
}

}  // namespace
