// The order of the messages the window core sends and hands out, as one
// table: creation, showing, destruction, and retrieval (sent, posted, quit,
// timers).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "window_recorder.h"

namespace {

using user_test::AwaitSentMessages;
using user_test::MakeWindow;
using user_test::MessageName;
using user_test::Recorder;
using Lines = std::vector<std::string>;

Lines CreateHidden() {
  Recorder::Get().Take();
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW);
  Lines lines = Recorder::Get().Take();
  DestroyWindow(top);
  return lines;
}

Lines CreateVisible() {
  Recorder::Get().Take();
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Lines lines = Recorder::Get().Take();
  DestroyWindow(top);
  return lines;
}

Lines CreateVisibleChild() {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW);
  Recorder::Get().Take();
  MakeWindow("child", WS_CHILD | WS_VISIBLE, top, 5);
  Lines lines = Recorder::Get().Take();
  DestroyWindow(top);
  return lines;
}

// A hidden tree: the owned popup goes first, then WM_DESTROY top down and
// WM_NCDESTROY bottom up.
Lines DestroyTree() {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW);
  HWND a = MakeWindow("a", WS_CHILD, top, 1);
  MakeWindow("g", WS_CHILD, a, 3);
  MakeWindow("b", WS_CHILD, top, 2);
  MakeWindow("owned", WS_POPUP, top);
  Recorder::Get().Take();
  DestroyWindow(top);
  return Recorder::Get().Take();
}

// A shown, active window: hidden, then its focus and activation go.
Lines DestroyActive() {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Recorder::Get().Take();
  DestroyWindow(top);
  return Recorder::Get().Take();
}

// What one thread's retrieval hands out: the message another thread sent
// first (delivered, never returned), the posted ones in their order (also
// one posted after PostQuitMessage), WM_QUIT, and the due timer last.
Lines Retrieve() {
  platform::FakeClock clock;
  platform::ScopedClockForTesting use_clock(clock);
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  const DWORD self = GetCurrentThreadId();
  SetTimer(w, 7, 100, nullptr);
  clock.Advance(std::chrono::milliseconds(150));
  PostMessageW(w, WM_USER + 1, 0, 0);
  PostThreadMessageW(self, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  PostMessageW(w, WM_USER + 3, 0, 0);
  Recorder::Get().Take();

  std::thread sender([w] { SendMessageW(w, WM_USER + 9, 0, 0); });
  AwaitSentMessages(self, 1);
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    Recorder::Get().Note("got " + MessageName(message.message));
    DispatchMessageW(&message);
  }
  sender.join();
  KillTimer(w, 7);
  DestroyWindow(w);
  Lines lines = Recorder::Get().Take();
  lines.resize(std::min<std::size_t>(lines.size(), 9));  // the destruction is another case's
  return lines;
}

// A filter for one window takes its messages and its children's; a range
// takes only messages inside it; the rest wait in their order.
Lines RetrieveFiltered() {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW);
  HWND child = MakeWindow("child", WS_CHILD, top, 1);
  HWND other = MakeWindow("other", WS_OVERLAPPEDWINDOW);
  PostMessageW(other, WM_USER + 1, 0, 0);
  PostMessageW(child, WM_USER + 2, 0, 0);
  PostMessageW(top, WM_USER + 3, 0, 0);
  PostMessageW(top, WM_USER + 40, 0, 0);
  Recorder::Get().Take();
  MSG message{};
  while (PeekMessageW(&message, top, WM_USER, WM_USER + 10, PM_REMOVE)) {
    Recorder::Get().Note("top filter " + MessageName(message.message) + " " + Recorder::Get().NameOf(message.hwnd));
  }
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    Recorder::Get().Note("any " + MessageName(message.message) + " " + Recorder::Get().NameOf(message.hwnd));
  }
  DestroyWindow(top);
  DestroyWindow(other);
  Lines lines = Recorder::Get().Take();
  lines.resize(4);
  return lines;
}

struct OrderCase {
  const char* name;
  Lines (*run)();
  Lines expected;
};

const std::vector<OrderCase>& Cases() {
  static const std::vector<OrderCase> cases{
      {"a hidden top-level window is created", CreateHidden,
       {"WM_NCCREATE top", "WM_NCCALCSIZE top", "WM_CREATE top", "WM_SIZE top", "WM_MOVE top"}},
      {"a visible top-level window is created, shown and activated", CreateVisible,
       {"WM_NCCREATE top", "WM_NCCALCSIZE top", "WM_CREATE top", "WM_SIZE top", "WM_MOVE top", "WM_SHOWWINDOW top",
        "WM_WINDOWPOSCHANGING top", "WM_NCACTIVATE top", "WM_ACTIVATE top", "WM_SETFOCUS top",
        "WM_WINDOWPOSCHANGED top"}},
      {"a visible child is created and shown, never activated", CreateVisibleChild,
       {"WM_NCCREATE child", "WM_NCCALCSIZE child", "WM_CREATE child", "WM_SIZE child", "WM_MOVE child",
        "WM_SHOWWINDOW child", "WM_WINDOWPOSCHANGING child", "WM_WINDOWPOSCHANGED child"}},
      {"a tree is destroyed: owned first, WM_DESTROY top down, WM_NCDESTROY bottom up", DestroyTree,
       {"WM_DESTROY owned", "WM_NCDESTROY owned", "WM_DESTROY top", "WM_DESTROY a", "WM_DESTROY g", "WM_DESTROY b",
        "WM_NCDESTROY g", "WM_NCDESTROY a", "WM_NCDESTROY b", "WM_NCDESTROY top"}},
      {"an active window is hidden, loses focus and activation, then is destroyed", DestroyActive,
       {"WM_WINDOWPOSCHANGING top", "WM_WINDOWPOSCHANGED top", "WM_KILLFOCUS top", "WM_NCACTIVATE top",
        "WM_ACTIVATE top", "WM_DESTROY top", "WM_NCDESTROY top"}},
      {"retrieval: sent, posted in order, WM_QUIT, then the timer", Retrieve,
       {"WM_USER+9 w", "got WM_USER+1", "WM_USER+1 w", "got WM_USER+2", "got WM_USER+3", "WM_USER+3 w",
        "got WM_QUIT", "got WM_TIMER", "WM_TIMER w"}},
      {"retrieval with a window and a range filter", RetrieveFiltered,
       {"top filter WM_USER+2 child", "top filter WM_USER+3 top", "any WM_USER+1 other", "any WM_USER+40 top"}},
  };
  return cases;
}

TEST(MessageOrder, FollowsWindowsOrder) {
  for (const OrderCase& order_case : Cases()) {
    SCOPED_TRACE(order_case.name);
    EXPECT_EQ(order_case.run(), order_case.expected);
  }
}

}  // namespace
