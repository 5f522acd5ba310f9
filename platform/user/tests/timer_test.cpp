// Timers on a replaced clock: when WM_TIMER comes, how often, and when it
// stops.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/clock.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

using namespace std::chrono_literals;
using user_test::MakeWindow;

class TimerTest : public ::testing::Test {
 protected:
  platform::FakeClock clock_;
  platform::ScopedClockForTesting use_clock_{clock_};
};

// Every WM_TIMER waiting now, without waiting for more.
std::vector<UINT_PTR> DueTimers(HWND filter = nullptr) {
  std::vector<UINT_PTR> ids;
  MSG message{};
  while (PeekMessageW(&message, filter, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(message.wParam);
  return ids;
}

TEST_F(TimerTest, ComesWhenItsIntervalHasPassedOnTheClock) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(SetTimer(window, 0x534E4D50, 1000, nullptr), 0x534E4D50u);
  clock_.Advance(999ms);
  EXPECT_TRUE(DueTimers().empty());
  clock_.Advance(1ms);
  EXPECT_EQ(DueTimers(), std::vector<UINT_PTR>{0x534E4D50});
  EXPECT_TRUE(DueTimers().empty()) << "taken: the next is an interval away";
  clock_.Advance(1000ms);
  EXPECT_EQ(DueTimers(), std::vector<UINT_PTR>{0x534E4D50});
}

TEST_F(TimerTest, ManyMissedIntervalsGiveOneMessage) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetTimer(window, 1, 100, nullptr);
  clock_.Advance(1050ms);
  EXPECT_EQ(DueTimers().size(), 1u);
  clock_.Advance(49ms);
  EXPECT_TRUE(DueTimers().empty()) << "the next due time is the first whole interval after now (1100)";
  clock_.Advance(1ms);
  EXPECT_EQ(DueTimers().size(), 1u);
}

TEST_F(TimerTest, PeekWithoutRemovingLeavesItDue) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetTimer(window, 1, 100, nullptr);
  clock_.Advance(100ms);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(DueTimers().size(), 1u);
}

TEST_F(TimerTest, GetMessageLetsTheFakeClockJumpToTheTimer) {
  // Part of a watchdog: a 5000 ms timer closes the notice. GetMessageW waits
  // for it on the fake clock, which passes at once.
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetTimer(window, 1, 5000, nullptr);
  ULONGLONG before = GetTickCount64();
  MSG message{};
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(GetTickCount64() - before, 5000u);
}

TEST_F(TimerTest, KillTimerStopsItAndDestroyingTheWindowStopsItsTimers) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetTimer(window, 1, 100, nullptr);
  SetTimer(window, 2, 100, nullptr);
  EXPECT_TRUE(KillTimer(window, 1));
  SetLastError(0);
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  clock_.Advance(100ms);
  EXPECT_EQ(DueTimers(), std::vector<UINT_PTR>{2});
  clock_.Advance(100ms);
  DestroyWindow(window);
  EXPECT_TRUE(DueTimers().empty());
}

TEST_F(TimerTest, SettingAgainRestartsWithTheNewInterval) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetTimer(window, 1, 100, nullptr);
  clock_.Advance(90ms);
  SetTimer(window, 1, 300, nullptr);
  clock_.Advance(290ms);
  EXPECT_TRUE(DueTimers().empty());
  clock_.Advance(10ms);
  EXPECT_EQ(DueTimers().size(), 1u);
}

TEST_F(TimerTest, ThreadTimersGetIdsOfTheirOwnAndATimerProcIsDispatched) {
  static std::vector<UINT_PTR> called;
  TIMERPROC proc = [](HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    called.push_back(id);
  };
  UINT_PTR first = SetTimer(nullptr, 0, 100, proc);
  UINT_PTR second = SetTimer(nullptr, 12345, 100, proc);  // no such timer: a new id
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(SetTimer(nullptr, first, 200, proc), first) << "the id of a thread timer restarts it";
  clock_.Advance(100ms);
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(called, std::vector<UINT_PTR>{second});
  EXPECT_TRUE(KillTimer(nullptr, first));
  EXPECT_TRUE(KillTimer(nullptr, second));
}

TEST_F(TimerTest, OnlyTheOwnThreadsWindowsTakeTimers) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  std::thread other([window] {
    SetLastError(0);
    EXPECT_EQ(SetTimer(window, 1, 100, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  });
  other.join();
  HWND gone = MakeWindow("gone", WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  EXPECT_EQ(SetTimer(gone, 1, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TimerTest, WaitMessageReturnsForATimerThatCameDue) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);  // the thread has looked
  SetTimer(window, 1, 250, nullptr);
  ULONGLONG before = GetTickCount64();
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(GetTickCount64() - before, 250u);
  EXPECT_EQ(DueTimers().size(), 1u);
}

}  // namespace

namespace {

// The wait of a session with a hidden notification window: the window's own
// messages one by one until the answer's WM_USER+2, or the response-wait
// timer's WM_TIMER. The answer comes as WM_USER+1, posted from another thread.
constexpr UINT_PTR kResponseTimer = 0x534E4D50;

enum class WaitEnd { kAnswer, kTimeout, kLoopEnded };

WaitEnd WaitForResponse(HWND window) {
  SetTimer(window, kResponseTimer, 1000, nullptr);
  MSG message{};
  while (GetMessageW(&message, window, 0, 0) > 0) {
    if (message.message == WM_USER + 2) {
      KillTimer(window, kResponseTimer);
      return WaitEnd::kAnswer;
    }
    if (message.message == WM_TIMER && message.wParam == kResponseTimer) {
      KillTimer(window, kResponseTimer);
      return WaitEnd::kTimeout;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return WaitEnd::kLoopEnded;
}

TEST_F(TimerTest, ANotificationWindowsWaitEndsByTheAnswerOrByItsTimer) {
  HWND window = MakeWindow("session", WS_OVERLAPPED, nullptr, 0, 0, RECT{0, 0, 0, 0});
  HWND other = MakeWindow("other", WS_OVERLAPPEDWINDOW);
  user_test::Recorder::Get().React(window, WM_USER + 1, [](HWND hwnd, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    PostMessageW(hwnd, WM_USER + 2, 0, 0);  // the answer is taken in
    return 0;
  });
  std::thread agent([window] { PostMessageW(window, WM_USER + 1, 0, 0); });
  agent.join();
  PostMessageW(other, WM_USER + 9, 0, 0);  // another window's message is not taken
  ULONGLONG before = GetTickCount64();
  EXPECT_EQ(WaitForResponse(window), WaitEnd::kAnswer);
  EXPECT_EQ(GetTickCount64(), before) << "no time passed";

  EXPECT_EQ(WaitForResponse(window), WaitEnd::kTimeout) << "no answer: the response wait";
  EXPECT_EQ(GetTickCount64() - before, 1000u);

  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 9u) << "the other window's message waited";
  PostQuitMessage(0);
  EXPECT_EQ(WaitForResponse(window), WaitEnd::kLoopEnded);
}

}  // namespace
