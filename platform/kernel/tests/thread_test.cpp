#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace platform {
namespace {

struct Gate {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Gate() { CloseHandle(event); }
  void Open() { SetEvent(event); }
  bool WaitOpen(DWORD timeout_ms = 20000) { return WaitForSingleObject(event, timeout_ms) == WAIT_OBJECT_0; }
};

struct Recorded {
  Gate gate;
  std::atomic<DWORD> thread_id{0};
};

DWORD WINAPI WaitForGateThenReturn42(LPVOID parameter) {
  auto* recorded = static_cast<Recorded*>(parameter);
  recorded->thread_id = GetCurrentThreadId();
  return recorded->gate.WaitOpen() ? 42 : 1;
}

TEST(Thread, HandleIsSignalledAtTheEndWithTheExitCode) {
  Recorded recorded;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitForGateThenReturn42, &recorded, 0, &id);
  ASSERT_TRUE(thread);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);

  recorded.gate.Open();
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(recorded.thread_id.load(), id) << "lpThreadId is the id the thread sees";
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
  EXPECT_TRUE(CloseHandle(thread));
}

// State a thread shares with a test that can no longer wait for it: each
// side holds a reference, so it outlives whichever ends last.
struct LateState {
  Gate gate;
  std::atomic<bool> finished{false};
};

TEST(Thread, KeepsRunningAfterItsHandleIsClosed) {
  auto state = std::make_shared<LateState>();
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        std::unique_ptr<std::shared_ptr<LateState>> mine(static_cast<std::shared_ptr<LateState>*>(parameter));
        DWORD code = (*mine)->gate.WaitOpen() ? 0 : 1;
        (*mine)->finished = true;
        return code;
      },
      new std::shared_ptr<LateState>(state), 0, nullptr);
  ASSERT_TRUE(thread);
  EXPECT_TRUE(CloseHandle(thread));
  state->gate.Open();
  for (int i = 0; i < 4000 && !state->finished.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(state->finished.load());
}

struct DestructorFlag {
  std::atomic<bool>* ran;
  ~DestructorFlag() { *ran = true; }
};

std::atomic<bool> g_destructor_ran{false};

DWORD WINAPI ExitThroughExitThread(LPVOID) {
  DestructorFlag flag{&g_destructor_ran};
  ExitThread(7);
}

DWORD WINAPI ThrowFromThread(LPVOID) { throw std::runtime_error("escaped"); }

TEST(Thread, ExitThreadAndEscapingExceptionsEndWithTheirCodes) {
  struct Case {
    const char* label;
    LPTHREAD_START_ROUTINE routine;
    DWORD exit_code;
  };
  const Case kCases[] = {
      {"ExitThread", ExitThroughExitThread, 7},
      {"exception", ThrowFromThread, kThreadExceptionExitCode},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    HANDLE thread = CreateThread(nullptr, 0, c.routine, nullptr, 0, nullptr);
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, c.exit_code);
    CloseHandle(thread);
  }
  EXPECT_TRUE(g_destructor_ran.load()) << "ExitThread unwinds the thread's stack";
}

TEST(Thread, AsksForALargerStackAndGetsIt) {
  constexpr SIZE_T kStack = 32u << 20;
  std::atomic<std::size_t> seen{0};
  HANDLE thread = CreateThread(
      nullptr, kStack,
      [](LPVOID parameter) -> DWORD {
        pthread_attr_t attributes;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getstacksize(&attributes, &size);
          pthread_attr_destroy(&attributes);
        }
        static_cast<std::atomic<std::size_t>*>(parameter)->store(size);
        return 0;
      },
      &seen, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_TRUE(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_GE(seen.load(), kStack);
}

unsigned __stdcall RecordIdAndReturn5(void* parameter) {
  static_cast<std::atomic<unsigned>*>(parameter)->store(GetCurrentThreadId());
  return 5;
}

TEST(Thread, BeginThreadExGivesAHandleTheCallerCloses) {
  std::atomic<unsigned> seen{0};
  unsigned id = 0;
  std::uintptr_t handle = _beginthreadex(nullptr, 0, RecordIdAndReturn5, &seen, 0, &id);
  ASSERT_NE(handle, 0u);
  auto thread = reinterpret_cast<HANDLE>(handle);
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(seen.load(), id);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Thread, BeginThreadClosesItsOwnHandleAtTheEnd) {
  Gate gate;
  std::uintptr_t handle = _beginthread([](void* parameter) { static_cast<Gate*>(parameter)->WaitOpen(); }, 0, &gate);
  ASSERT_NE(handle, static_cast<std::uintptr_t>(-1));
  auto thread = reinterpret_cast<HANDLE>(handle);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT) << "valid while the thread runs";
  gate.Open();
  bool closed = false;
  for (int i = 0; i < 2000 && !closed; ++i) {
    closed = WaitForSingleObject(thread, 0) == WAIT_FAILED;
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(closed);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, RejectsWhatItCannotDo) {
  constexpr DWORD kCreateSuspended = 0x4;
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, WaitForGateThenReturn42, nullptr, kCreateSuspended, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  errno = 0;
  EXPECT_EQ(_beginthreadex(nullptr, 0, RecordIdAndReturn5, nullptr, kCreateSuspended, nullptr), 0u);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(_beginthread(nullptr, 0, nullptr), static_cast<std::uintptr_t>(-1));
  EXPECT_EQ(errno, EINVAL);

  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace platform
