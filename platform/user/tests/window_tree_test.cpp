// The window tree: parents and owners, siblings in Z order, control IDs,
// message-only windows and enumeration.
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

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

std::vector<std::string> Names(const std::vector<HWND>& windows) {
  std::vector<std::string> names;
  for (HWND window : windows) names.push_back(Recorder::Get().NameOf(window));
  return names;
}

std::vector<HWND> Collect(BOOL (*walk)(WNDENUMPROC, LPARAM)) {
  std::vector<HWND> found;
  walk([](HWND window, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(window); return TRUE; },
       reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent, [](HWND window, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(window); return TRUE; },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(WindowTree, ParentsOwnersAndGetParentsAnswers) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW);
  HWND child = MakeWindow("child", WS_CHILD, frame, 1001);
  HWND popup = MakeWindow("popup", WS_POPUP, child);  // owned by the child's top-level window
  HWND tool = MakeWindow("tool", WS_OVERLAPPED, frame);

  EXPECT_EQ(GetParent(child), frame);
  EXPECT_EQ(GetParent(popup), frame) << "a popup's GetParent is its owner, always a top-level window";
  EXPECT_EQ(GetParent(tool), nullptr) << "an overlapped window has no parent even when owned";
  EXPECT_EQ(GetParent(frame), nullptr);
  EXPECT_EQ(GetWindow(tool, GW_OWNER), frame);
  EXPECT_EQ(GetWindow(child, GW_OWNER), nullptr);
  EXPECT_EQ(GetAncestor(child, GA_PARENT), frame);
  EXPECT_EQ(GetAncestor(frame, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(child, GA_ROOT), frame);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), frame);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(frame));
  EXPECT_EQ(GetWindowLongPtrW(popup, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(frame));

  EXPECT_TRUE(IsChild(frame, child));
  EXPECT_FALSE(IsChild(frame, popup));
  EXPECT_FALSE(IsChild(child, frame));

  // Changing the owner of a popup.
  HWND other = MakeWindow("other", WS_OVERLAPPEDWINDOW);
  SetWindowLongPtrW(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));
  EXPECT_EQ(GetParent(popup), other);
  DestroyWindow(frame);
  DestroyWindow(other);
}

TEST(WindowTree, AWindowOwnedByAnActiveWindowsAncestorsIsFoundThroughGetParent) {
  // The check the user-interface plug-in makes: from the active window, up
  // through GetParent, looking for the application's main window's title.
  HWND paint = MakeWindow("paint", WS_OVERLAPPEDWINDOW);
  SetWindowTextW(paint, u"Untitled - Paint");
  HWND print = MakeWindow("print", WS_POPUP | WS_CAPTION | WS_VISIBLE, paint);
  HWND sheet = MakeWindow("sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, print);
  EXPECT_EQ(GetActiveWindow(), sheet);
  std::vector<std::u16string> titles;
  for (HWND up = GetParent(GetActiveWindow()); up; up = GetParent(up)) {
    char16_t title[64] = {};
    GetWindowTextW(up, title, 64);
    titles.push_back(title);
  }
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles.back(), u"Untitled - Paint");
  DestroyWindow(paint);
}

TEST(WindowTree, SiblingsAreInZOrderChildrenInCreationOrder) {
  HWND dialog = MakeWindow("dialog", WS_POPUP);
  HWND first = MakeWindow("first", WS_CHILD, dialog, 1);
  HWND second = MakeWindow("second", WS_CHILD, dialog, 2);
  HWND third = MakeWindow("third", WS_CHILD, dialog, 3);
  EXPECT_EQ(GetWindow(dialog, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), first);
  EXPECT_EQ(GetWindow(second, GW_HWNDLAST), third);
  EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), nullptr);

  SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Names(Children(dialog)), (std::vector<std::string>{"third", "first", "second"}));
  SetWindowPos(third, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Names(Children(dialog)), (std::vector<std::string>{"first", "second", "third"}));
  SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Names(Children(dialog)), (std::vector<std::string>{"second", "third", "first"}));
  SetLastError(0);
  EXPECT_FALSE(SetWindowPos(first, dialog, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) << "not a sibling";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(dialog);
}

TEST(WindowTree, TopmostWindowsStayAboveAndOwnedWindowsAboveTheirOwners) {
  HWND a = MakeWindow("a", WS_OVERLAPPEDWINDOW);
  HWND b = MakeWindow("b", WS_OVERLAPPEDWINDOW);
  MakeWindow("owned", WS_POPUP, a);
  EXPECT_EQ(Names(Collect(EnumWindows)), (std::vector<std::string>{"owned", "b", "a"}));

  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Names(Collect(EnumWindows)), (std::vector<std::string>{"owned", "a", "b"}));

  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Names(Collect(EnumWindows)), (std::vector<std::string>{"b", "owned", "a"}));

  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLongW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(WindowTree, ControlIds) {
  HWND dialog = MakeWindow("dialog", WS_POPUP);
  HWND ok = MakeWindow("ok", WS_CHILD, dialog, 1);
  HWND port = MakeWindow("port", WS_CHILD, dialog, 2100);
  EXPECT_EQ(GetDlgItem(dialog, 2100), port);
  EXPECT_EQ(GetDlgItem(dialog, 1), ok);
  EXPECT_EQ(GetDlgCtrlID(port), 2100);
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(dialog, 2108), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  SetWindowLongPtrW(port, GWLP_ID, 2108);
  EXPECT_EQ(GetDlgItem(dialog, 2108), port);

  // Only direct children count.
  HWND group = MakeWindow("group", WS_CHILD, dialog, 50);
  MakeWindow("inner", WS_CHILD, group, 60);
  EXPECT_EQ(GetDlgItem(dialog, 60), nullptr);
  DestroyWindow(dialog);
}

TEST(WindowTree, MessageOnlyWindowsAreNeverShownOrEnumerated) {
  HWND hidden = MakeWindow("hidden", 0, HWND_MESSAGE);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(GetParent(hidden), nullptr);
  EXPECT_NE(GetAncestor(hidden, GA_PARENT), GetDesktopWindow());
  ShowWindow(hidden, SW_SHOW);
  EXPECT_FALSE(IsWindowVisible(hidden));
  for (HWND window : Collect(EnumWindows)) EXPECT_NE(window, hidden);
  EXPECT_TRUE(PostMessageW(hidden, WM_USER + 1, 0, 0));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, hidden, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 1u);
  DestroyWindow(hidden);
}

TEST(WindowTree, EnumerationWalksDepthFirstAndStopsWhenAsked) {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW);
  HWND a = MakeWindow("a", WS_CHILD, top, 1);
  MakeWindow("a1", WS_CHILD, a, 2);
  MakeWindow("b", WS_CHILD, top, 3);
  EXPECT_EQ(Names(Children(top)), (std::vector<std::string>{"a", "a1", "b"}));

  int seen = 0;
  EXPECT_FALSE(EnumChildWindows(
      top, [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count) < 2 ? TRUE : FALSE; },
      reinterpret_cast<LPARAM>(&seen)));
  EXPECT_EQ(seen, 2);

  // Windows destroyed during the walk are skipped.
  std::vector<std::string> walked;
  EnumChildWindows(
      top,
      [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<std::string>*>(list)->push_back(Recorder::Get().NameOf(window));
        if (Recorder::Get().NameOf(window) == "a") DestroyWindow(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walked));
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "b"}));
  DestroyWindow(top);
}

TEST(WindowTree, ThreadWindowsAndTheOwnerThread) {
  HWND mine = MakeWindow("mine", WS_OVERLAPPEDWINDOW);
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(mine, &process), GetCurrentThreadId());
  EXPECT_EQ(process, static_cast<DWORD>(::getpid()));
  HWND theirs = nullptr;
  DWORD their_thread = 0;
  std::thread other([&] {
    theirs = MakeWindow("theirs", WS_OVERLAPPEDWINDOW);
    their_thread = GetCurrentThreadId();
    std::vector<HWND> found;
    EnumThreadWindows(
        their_thread,
        [](HWND window, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(window); return TRUE; },
        reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, std::vector<HWND>{theirs});
  });
  other.join();
  EXPECT_FALSE(IsWindow(theirs)) << "gone with its thread";
  SetLastError(0);
  EXPECT_EQ(GetWindowThreadProcessId(theirs, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(mine);
}

}  // namespace
