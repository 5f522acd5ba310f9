#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/sync.h"

namespace platform {
namespace {

TEST(WaitForMultipleObjects, ReturnsTheLowestSignalledIndexAndTakesOnlyThatOne) {
  HANDLE events[] = {
      CreateEventW(nullptr, FALSE, FALSE, nullptr),
      CreateEventW(nullptr, FALSE, TRUE, nullptr),
      CreateEventW(nullptr, FALSE, TRUE, nullptr),
  };
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT) << "the object returned was acquired";
  EXPECT_EQ(WaitForSingleObject(events[2], 0), WAIT_OBJECT_0) << "a later one was left alone";
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(WaitForMultipleObjects, ReportsAnAbandonedMutexAtItsIndex) {
  HANDLE objects[] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateMutexW(nullptr, FALSE, nullptr)};
  std::thread([&] { WaitForSingleObject(objects[1], 0); }).join();  // ends owning it
  EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, 1000), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(objects[1]));
  for (HANDLE object : objects) CloseHandle(object);
}

TEST(WaitForMultipleObjects, WakesForASignalThatComesLater) {
  HANDLE events[] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 60), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50)) << "the wait gave up early";

  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(events[1]);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 20000), WAIT_OBJECT_0 + 1);
  setter.join();
  for (HANDLE event : events) CloseHandle(event);
}

TEST(WaitForMultipleObjects, RejectsWhatItCannotWaitFor) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  for (HANDLE& handle : many) handle = event;
  HANDLE with_stale[] = {event, reinterpret_cast<HANDLE>(0x4)};
  struct Case {
    const char* label;
    DWORD count;
    const HANDLE* handles;
    BOOL wait_all;
    DWORD error;
  };
  const Case kCases[] = {
      {"no objects", 0, many, FALSE, ERROR_INVALID_PARAMETER},
      {"too many", MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {"null array", 1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
      {"wait for all", 1, many, TRUE, ERROR_NOT_SUPPORTED},
      {"stale handle", 2, with_stale, FALSE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.wait_all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace
}  // namespace platform
