#include "platform/kernel/handle.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/last_error.h"

namespace platform {
namespace {

class CountingObject : public KernelObject {
 public:
  explicit CountingObject(int* closes) : closes_(closes) {}
  BOOL Close() override {
    ++*closes_;
    return TRUE;
  }

 private:
  int* closes_;
};

TEST(HandleTable, ClosesOnceAndRefusesStaleHandles) {
  int closes = 0;
  HANDLE handle = InsertHandle(std::make_shared<CountingObject>(&closes));
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_NE(LookupHandleAs<CountingObject>(handle), nullptr);

  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(closes, 1);

  SetLastError(0);
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(LookupHandle(handle), nullptr);
}

TEST(HandleTable, NewHandlesAreNeverReused) {
  int closes = 0;
  HANDLE first = InsertHandle(std::make_shared<CountingObject>(&closes));
  CloseHandle(first);
  HANDLE second = InsertHandle(std::make_shared<CountingObject>(&closes));
  EXPECT_NE(first, second);
  CloseHandle(second);
}

TEST(HandleTable, WaitOnAnObjectThatCannotBeWaitedOnFails) {
  int closes = 0;
  HANDLE handle = InsertHandle(std::make_shared<CountingObject>(&closes));
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  CloseHandle(handle);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen_in_thread = 1;
  std::thread([&] { seen_in_thread = GetLastError(); }).join();
  EXPECT_EQ(seen_in_thread, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace platform
