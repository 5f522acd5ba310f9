#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

// ---- Child roles ----

// args: name of the event to wait on, name of the event to answer on.
// Says 'r' when it waits; once through, sets the answer event and says '0'
// (or 't' when the wait timed out).
int WaitThenAnswer(const std::vector<std::string>& args) {
  std::u16string wait_name = Utf8ToUtf16(args.at(0));
  std::u16string answer_name = Utf8ToUtf16(args.at(1));
  HANDLE wait_on = OpenEventW(SYNCHRONIZE, FALSE, wait_name.c_str());
  HANDLE answer = OpenEventW(EVENT_MODIFY_STATE, FALSE, answer_name.c_str());
  if (!wait_on || !answer) return 10;
  testing::SendToParent('r');
  if (WaitForSingleObject(wait_on, testing::kChildTimeoutMs) != WAIT_OBJECT_0) {
    testing::SendToParent('t');
    return 11;
  }
  if (!SetEvent(answer)) return 12;
  testing::SendToParent('0');
  return 0;
}

// args: name. Creates the event and answers 'E' or 'N' (existed or new),
// then holds it until the parent says 'x'.
int CreateEventAndReport(const std::vector<std::string>& args) {
  std::u16string name = Utf8ToUtf16(args.at(0));
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, name.c_str());
  if (!event) return 10;
  testing::SendToParent(GetLastError() == ERROR_ALREADY_EXISTS ? 'E' : GetLastError() == ERROR_SUCCESS ? 'N' : '?');
  return testing::ReceiveFromParent() == 'x' ? 0 : 11;
}

constexpr testing::ChildRole kChildRoles[] = {
    {"event-wait-then-answer", WaitThenAnswer},
    {"event-create-and-report", CreateEventAndReport},
};
[[maybe_unused]] const bool kRolesHooked = testing::RunChildRoleIfAsked(kChildRoles);

struct HandleCloser {
  void operator()(void* handle) const {
    if (handle) CloseHandle(handle);
  }
};
using ScopedHandle = std::unique_ptr<void, HandleCloser>;

// ---- Tests ----

TEST(Event, ResetModesDecideWhatAWaitLeaves) {
  testing::TempMachineRoot root;
  struct Case {
    const char* label;
    BOOL manual_reset;
    BOOL initial_state;
    // Results of three waits with no time-out: before any call, after
    // SetEvent, and after ResetEvent followed by SetEvent and a first wait.
    DWORD first, after_set, second_after_set;
  };
  static constexpr Case kCases[] = {
      {"manual, set", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"manual, clear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto, set", FALSE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto, clear", FALSE, FALSE, WAIT_TIMEOUT, WAIT_OBJECT_0, WAIT_TIMEOUT},
  };
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"Global\\modes"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (name ? ", named" : ", unnamed"));
      ScopedHandle event(CreateEventW(nullptr, c.manual_reset, c.initial_state, name));
      ASSERT_TRUE(event);
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.first);
      EXPECT_TRUE(SetEvent(event.get()));
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.after_set);
      EXPECT_TRUE(ResetEvent(event.get()));
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "reset clears it";
      EXPECT_TRUE(SetEvent(event.get()));
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.second_after_set);
    }
  }
}

TEST(Event, AutoResetLetsOneWaiterThroughPerSet) {
  ScopedHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  ASSERT_TRUE(event);
  constexpr int kWaiters = 4;
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event.get(), 20000) == WAIT_OBJECT_0) ++passed;
    });
  }
  auto wait_for_passed = [&](int count) {
    for (int i = 0; i < 2000 && passed.load() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return passed.load();
  };
  for (int set = 1; set <= kWaiters; ++set) {
    SCOPED_TRACE(set);
    EXPECT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(wait_for_passed(set), set);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passed.load(), set) << "one SetEvent let more than one waiter through";
  }
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "every signal was consumed";
}

TEST(Event, ManualResetReleasesEveryWaiter) {
  ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event.get(), 20000) == WAIT_OBJECT_0) ++passed;
    });
  }
  EXPECT_TRUE(SetEvent(event.get()));
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(passed.load(), 4);
}

TEST(Event, TimedWaitReturnsTimeoutAfterItsTime) {
  ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), 100), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "the wait gave up early";
}

TEST(NamedEvent, HandleAccessRightsAreEnforced) {
  testing::TempMachineRoot root;
  ScopedHandle event(CreateEventW(nullptr, TRUE, TRUE, u"rights"));
  ASSERT_TRUE(event);
  ScopedHandle wait_only(OpenEventW(SYNCHRONIZE, FALSE, u"rights"));
  ScopedHandle modify_only(OpenEventW(EVENT_MODIFY_STATE, FALSE, u"rights"));
  ASSERT_TRUE(wait_only && modify_only);

  EXPECT_EQ(WaitForSingleObject(wait_only.get(), 0), WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_FALSE(SetEvent(wait_only.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  SetLastError(0);
  EXPECT_FALSE(ResetEvent(wait_only.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(ResetEvent(modify_only.get()));
  EXPECT_EQ(WaitForSingleObject(wait_only.get(), 0), WAIT_TIMEOUT) << "all handles share one event";
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(modify_only.get(), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"rights"), nullptr) << "the name belongs to an event";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(NamedEvent, SignalsAcrossProcessesBothWays) {
  testing::TempMachineRoot root;
  ScopedHandle go(CreateEventW(nullptr, FALSE, FALSE, u"Global\\go"));
  ScopedHandle answer(CreateEventW(nullptr, FALSE, FALSE, u"Global\\answer"));
  ASSERT_TRUE(go && answer);

  testing::TestChild child("event-wait-then-answer", {"Global\\go", "Global\\answer"});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.Receive(), 'r');
  EXPECT_EQ(WaitForSingleObject(answer.get(), 100), WAIT_TIMEOUT) << "the child has not been let through yet";
  EXPECT_TRUE(SetEvent(go.get()));
  EXPECT_EQ(child.Receive(), '0');
  EXPECT_EQ(WaitForSingleObject(answer.get(), testing::kChildTimeoutMs), WAIT_OBJECT_0);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(WaitForSingleObject(go.get(), 0), WAIT_TIMEOUT) << "the child's wait consumed the signal";
}

TEST(NamedEvent, KilledWaiterLeavesTheEventWorking) {
  testing::TempMachineRoot root;
  ScopedHandle go(CreateEventW(nullptr, FALSE, FALSE, u"killed-waiter"));
  ScopedHandle answer(CreateEventW(nullptr, FALSE, FALSE, u"killed-answer"));
  ASSERT_TRUE(go && answer);
  {
    testing::TestChild child("event-wait-then-answer", {"killed-waiter", "killed-answer"});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.Receive(), 'r');
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it fall asleep in the wait
    child.Kill();
  }
  EXPECT_TRUE(SetEvent(go.get()));
  EXPECT_EQ(WaitForSingleObject(go.get(), 1000), WAIT_OBJECT_0);

  testing::TestChild second("event-wait-then-answer", {"killed-waiter", "killed-answer"});
  ASSERT_TRUE(second.started());
  ASSERT_EQ(second.Receive(), 'r');
  EXPECT_TRUE(SetEvent(go.get()));
  EXPECT_EQ(second.Receive(), '0');
  EXPECT_EQ(second.Wait(), 0);
}

TEST(NamedEvent, AlreadyExistsAcrossProcessesAndKeepsItsState) {
  testing::TempMachineRoot root;
  ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, u"Global\\exists"));
  ASSERT_TRUE(event);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  testing::TestChild child("event-create-and-report", {"Global\\exists"});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Receive(), 'E');
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "the child's initial state was ignored";
  child.Send('x');
  EXPECT_EQ(child.Wait(), 0);

  event.reset();
  testing::TestChild fresh("event-create-and-report", {"Global\\exists"});
  ASSERT_TRUE(fresh.started());
  EXPECT_EQ(fresh.Receive(), 'N');
  ScopedHandle opened(OpenEventW(SYNCHRONIZE, FALSE, u"Global\\exists"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(WaitForSingleObject(opened.get(), 0), WAIT_OBJECT_0) << "the new event starts as its creator asked";
  fresh.Send('x');
  EXPECT_EQ(fresh.Wait(), 0);
}

}  // namespace
}  // namespace platform
