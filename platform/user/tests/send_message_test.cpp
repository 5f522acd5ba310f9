// SendMessageW across threads: the target's procedure runs on the target's
// thread, the sender waits and answers what is sent to it meanwhile, and the
// wait ends when the target window or its thread goes.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

using user_test::AwaitSentMessages;
using user_test::MakeWindow;
using user_test::Recorder;

constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kAskBack = WM_USER + 2;
constexpr UINT kStop = WM_USER + 3;

// A thread with a window of its own that pumps messages until kStop.
class WindowThread {
 public:
  explicit WindowThread(std::string name) {
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = std::thread([this, name, &made] {
      HWND own = MakeWindow(name, WS_OVERLAPPEDWINDOW);
      thread_id_ = GetCurrentThreadId();
      Recorder::Get().React(own, kStop, [](HWND hwnd, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
      });
      made.set_value(own);
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    window_ = window.get();
  }
  ~WindowThread() {
    if (thread_.joinable()) {
      PostMessageW(window_, kStop, 0, 0);
      thread_.join();
    }
  }
  HWND window() const { return window_; }
  DWORD thread_id() const { return thread_id_; }
  void Join() { thread_.join(); }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  std::atomic<DWORD> thread_id_{0};
};

TEST(SendMessage, RunsOnTheTargetThreadAndReturnsItsAnswer) {
  WindowThread target("target");
  std::atomic<DWORD> ran_on{0};
  Recorder::Get().React(target.window(), kAsk, [&](HWND, UINT, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
    ran_on = GetCurrentThreadId();
    return static_cast<LRESULT>(wparam + lparam);
  });
  EXPECT_EQ(SendMessageW(target.window(), kAsk, 40, 2), 42);
  EXPECT_EQ(ran_on.load(), target.thread_id());
  EXPECT_NE(ran_on.load(), GetCurrentThreadId());
}

TEST(SendMessage, SenderThatIsATargetAnswersWhileItWaits) {
  // The main thread's window is sent to from the target's procedure while
  // the main thread waits for the target: no deadlock, and both answers come.
  HWND mine = MakeWindow("mine", WS_OVERLAPPEDWINDOW);
  WindowThread target("target");
  std::atomic<DWORD> back_on{0};
  Recorder::Get().React(mine, kAskBack, [&](HWND, UINT, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
    back_on = GetCurrentThreadId();
    return static_cast<LRESULT>(wparam * 2);
  });
  Recorder::Get().React(target.window(), kAsk, [mine](HWND, UINT, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
    return SendMessageW(mine, kAskBack, wparam, 0) + 1;
  });
  EXPECT_EQ(SendMessageW(target.window(), kAsk, 10, 0), 21);
  EXPECT_EQ(back_on.load(), GetCurrentThreadId()) << "the sent-back message runs on the waiting sender's thread";
  DestroyWindow(mine);
}

TEST(SendMessage, PostedMessagesOfTheWaitingSenderWait) {
  HWND mine = MakeWindow("mine", WS_OVERLAPPEDWINDOW);
  WindowThread target("target");
  PostMessageW(mine, WM_USER + 7, 0, 0);
  Recorder::Get().Take();
  Recorder::Get().React(target.window(), kAsk, [mine](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    SendMessageW(mine, kAskBack, 0, 0);
    return 0;
  });
  SendMessageW(target.window(), kAsk, 0, 0);
  auto lines = Recorder::Get().Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "WM_USER+7 mine"), 0) << "a posted message is not dispatched by a send";
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 7u);
  DestroyWindow(mine);
}

TEST(SendMessage, DestroyingTheTargetWindowEndsTheWait) {
  // The target thread destroys the window before it takes the sent message:
  // the waiting sender gets 0.
  HWND window = nullptr;
  std::promise<void> go;
  std::atomic<DWORD> target_thread{0};
  std::promise<HWND> made;
  std::thread target([&] {
    HWND own = MakeWindow("target", WS_OVERLAPPEDWINDOW);
    target_thread = GetCurrentThreadId();
    made.set_value(own);
    go.get_future().wait();
    DestroyWindow(own);
  });
  window = made.get_future().get();
  Recorder::Get().React(window, kAsk, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 99; });
  std::thread sender([&] {
    LRESULT result = SendMessageW(window, kAsk, 0, 0);
    EXPECT_EQ(result, 0);
  });
  AwaitSentMessages(target_thread, 1);
  go.set_value();
  sender.join();
  target.join();
  EXPECT_FALSE(IsWindow(window));
}

TEST(SendMessage, TheTargetThreadEndingEndsTheWait) {
  std::promise<HWND> made;
  std::promise<void> go;
  std::atomic<DWORD> target_thread{0};
  std::thread target([&] {
    HWND own = MakeWindow("target", WS_OVERLAPPEDWINDOW);
    target_thread = GetCurrentThreadId();
    made.set_value(own);
    go.get_future().wait();  // ends without ever taking its messages
  });
  HWND window = made.get_future().get();
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] { result = SendMessageW(window, kAsk, 0, 0); });
  AwaitSentMessages(target_thread, 1);
  go.set_value();
  target.join();
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(IsWindow(window)) << "a thread's windows go with it";
}

TEST(SendMessage, ToNoWindowFails) {
  HWND gone = MakeWindow("gone", WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(gone, kAsk, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(gone, kAsk, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, TextCallsReachAWindowOfAnotherThread) {
  WindowThread target("target");
  EXPECT_TRUE(SetWindowTextW(target.window(), u"Norvane SNMP Manager"));
  char16_t text[64] = {};
  EXPECT_EQ(GetWindowTextW(target.window(), text, 64), 20);
  EXPECT_EQ(std::u16string(text), u"Norvane SNMP Manager");
  EXPECT_EQ(GetWindowTextLengthW(target.window()), 20);
}

TEST(PostThreadMessage, NeedsAThreadWithAQueue) {
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(0, WM_USER, 0, 0)) << "no thread has the id 0";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

  WindowThread target("target");
  EXPECT_TRUE(PostThreadMessageW(target.thread_id(), WM_USER, 0, 0));
}

}  // namespace
