#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "sync_object.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

// ---- Child roles ----

// args: name. Creates the mutex asking for initial ownership and answers
// 'E' (it existed and ownership was not given) or 'N' (it was new and is
// owned), then holds its handle until the parent says 'x'.
int CreateAndReport(const std::vector<std::string>& args) {
  std::u16string name = Utf8ToUtf16(args.at(0));
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  if (!mutex) return 10;
  DWORD created_error = GetLastError();
  bool owned = ReleaseMutex(mutex) != FALSE;
  if (created_error == ERROR_ALREADY_EXISTS && !owned) {
    testing::SendToParent('E');
  } else if (created_error == ERROR_SUCCESS && owned) {
    testing::SendToParent('N');
  } else {
    testing::SendToParent('?');
  }
  return testing::ReceiveFromParent() == 'x' ? 0 : 11;
}

// args: name. Opens the mutex, takes it, says 'L', and on 'x' exits without
// releasing it (so it dies owning it).
int TakeAndDie(const std::vector<std::string>& args) {
  std::u16string name = Utf8ToUtf16(args.at(0));
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (!mutex) return 10;
  if (WaitForSingleObject(mutex, testing::kChildTimeoutMs) != WAIT_OBJECT_0) return 11;
  testing::SendToParent('L');
  return testing::ReceiveFromParent() == 'x' ? 0 : 12;
}

constexpr testing::ChildRole kChildRoles[] = {
    {"mutex-create-and-report", CreateAndReport},
    {"mutex-take-and-die", TakeAndDie},
};
[[maybe_unused]] const bool kRolesHooked = testing::RunChildRoleIfAsked(kChildRoles);

// ---- Helpers ----

struct HandleCloser {
  void operator()(void* handle) const {
    if (handle) CloseHandle(handle);
  }
};
using ScopedHandle = std::unique_ptr<void, HandleCloser>;

// The result of a wait done on a thread of its own.
DWORD WaitOnOtherThread(HANDLE handle, DWORD timeout_ms, bool release_after = true) {
  DWORD result = WAIT_FAILED;
  std::thread([&] {
    result = WaitForSingleObject(handle, timeout_ms);
    if (release_after && (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)) ReleaseMutex(handle);
  }).join();
  return result;
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Named and unnamed mutexes must behave alike within a process.
constexpr const char16_t* kMutexNames[] = {nullptr, u"Global\\MUTEX_GDI"};

// ---- Tests ----

TEST(Mutex, IsRecursiveAndOwnedByOneThread) {
  testing::TempMachineRoot root;
  for (const char16_t* name : kMutexNames) {
    SCOPED_TRACE(name ? "named" : "unnamed");
    ScopedHandle mutex(CreateMutexW(nullptr, TRUE, name));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0) << "the owner waits again";
    EXPECT_EQ(WaitOnOtherThread(mutex.get(), 0), WAIT_TIMEOUT);

    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(WaitOnOtherThread(mutex.get(), 0), WAIT_TIMEOUT) << "one level is still held";
    EXPECT_TRUE(ReleaseMutex(mutex.get()));

    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(WaitOnOtherThread(mutex.get(), 0), WAIT_OBJECT_0);
  }
}

TEST(Mutex, ReleaseByAnotherThreadFailsWithNotOwner) {
  testing::TempMachineRoot root;
  for (const char16_t* name : kMutexNames) {
    SCOPED_TRACE(name ? "named" : "unnamed");
    ScopedHandle mutex(CreateMutexW(nullptr, TRUE, name));
    ASSERT_TRUE(mutex);
    BOOL released = TRUE;
    DWORD error = 0;
    std::thread([&] {
      released = ReleaseMutex(mutex.get());
      error = GetLastError();
    }).join();
    EXPECT_FALSE(released);
    EXPECT_EQ(error, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex.get())) << "the owner still owns it";
  }
}

TEST(Mutex, TimedWaitTimesOutWhileAnotherThreadOwnsIt) {
  testing::TempMachineRoot root;
  ScopedHandle mutex(CreateMutexW(nullptr, TRUE, u"timed"));
  ASSERT_TRUE(mutex);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitOnOtherThread(mutex.get(), 100), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "the wait gave up early";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(Mutex, ThreadThatEndsOwningItAbandonsIt) {
  testing::TempMachineRoot root;
  for (const char16_t* name : kMutexNames) {
    SCOPED_TRACE(name ? "named" : "unnamed");
    ScopedHandle mutex(CreateMutexW(nullptr, FALSE, name));
    ASSERT_TRUE(mutex);
    // Twice, to see that the dead owner's levels go with it.
    std::thread([&] {
      EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
      EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    }).join();

    EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_ABANDONED);
    EXPECT_EQ(WaitOnOtherThread(mutex.get(), 0), WAIT_TIMEOUT) << "the new owner holds it";
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex.get())) << "abandonment leaves one level, not the dead owner's two";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0) << "abandonment is reported once";
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
  }
}

TEST(Mutex, OwnerThatClosesItsHandleStillOwnsIt) {
  testing::TempMachineRoot root;
  HANDLE first = CreateMutexW(nullptr, TRUE, u"kept");
  ASSERT_TRUE(first);
  ScopedHandle second(OpenMutexW(SYNCHRONIZE, FALSE, u"kept"));
  ASSERT_TRUE(second);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(WaitOnOtherThread(second.get(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(second.get())) << "ownership belongs to the thread, not the handle";
  EXPECT_EQ(WaitOnOtherThread(second.get(), 0), WAIT_OBJECT_0);
}

TEST(NamedMutex, CreateReportsWhetherItExistedAndLastCloseEndsIt) {
  testing::TempMachineRoot root;
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Local\\report");
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  HANDLE second = CreateMutexW(nullptr, TRUE, u"Local\\report");
  ASSERT_TRUE(second);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_NE(first, second);
  EXPECT_FALSE(ReleaseMutex(second)) << "initial ownership is not given for an existing mutex";

  // Ownership taken through one handle is seen through the other.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitOnOtherThread(second, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(second));

  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  auto objects = GetMachineFolder(MachineFolder::kObjects);
  ASSERT_TRUE(objects);
  EXPECT_EQ(FilesIn(*objects), std::set<std::string>{".lock"}) << "the last close removes the object's file";

  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Local\\report"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ScopedHandle again(CreateMutexW(nullptr, TRUE, u"Local\\report"));
  ASSERT_TRUE(again);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(ReleaseMutex(again.get())) << "a new mutex honours initial ownership";
}

TEST(NamedMutex, OpenFindsOnlyMutexesOfThatName) {
  testing::TempMachineRoot root;
  struct Case {
    const char16_t* name;
    DWORD error;
  };
  static constexpr Case kMissing[] = {
      {u"absent", ERROR_FILE_NOT_FOUND},
      {u"", ERROR_FILE_NOT_FOUND},
      {nullptr, ERROR_INVALID_PARAMETER},
      {u"LOCK", ERROR_FILE_NOT_FOUND},  // names are case-sensitive
  };
  ScopedHandle mutex(CreateMutexW(nullptr, FALSE, u"lock"));
  ASSERT_TRUE(mutex);
  for (const Case& c : kMissing) {
    SCOPED_TRACE(c.name ? Utf16ToUtf8(c.name) : "null");
    SetLastError(0);
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, c.name), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // The name belongs to a mutex: events cannot have it.
  SetLastError(0);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"lock"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"lock"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ScopedHandle opened(OpenMutexW(SYNCHRONIZE, FALSE, u"lock"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(WaitForSingleObject(opened.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(opened.get()));

  ScopedHandle no_access(OpenMutexW(0, FALSE, u"lock"));
  ASSERT_TRUE(no_access);
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(no_access.get(), 0), WAIT_FAILED) << "waiting needs SYNCHRONIZE";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(NamedMutex, NamesBecomeSafeDistinctFileNames) {
  static const std::u16string kNames[] = {
      u"Global\\MUTEX_GDI", u"Global/MUTEX_GDI", u"global\\mutex_gdi", u".", u"..", u"../../escape",
      u"..\\..\\escape", u"a b", u"%005C", u"名前付き", std::u16string(MAX_PATH, u'x'),
      std::u16string(MAX_PATH - 1, u'x') + u"y", std::u16string(150, u'/'),
  };
  std::set<std::string> seen;
  for (const std::u16string& name : kNames) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    std::string file = internal::SyncObjectFileName(name);
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_NE(file, ".");
    EXPECT_NE(file, "..");
    EXPECT_NE(file, ".lock");
    EXPECT_LE(file.size(), 255u);
    EXPECT_TRUE(seen.insert(file).second) << "two names share the file " << file;
  }

  // Every one of them is an object of its own, with its file inside objects/.
  testing::TempMachineRoot root;
  std::vector<ScopedHandle> handles;
  for (const std::u16string& name : kNames) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    handles.emplace_back(CreateMutexW(nullptr, FALSE, name.c_str()));
    ASSERT_TRUE(handles.back());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  }
  auto objects = GetMachineFolder(MachineFolder::kObjects);
  ASSERT_TRUE(objects);
  EXPECT_EQ(FilesIn(*objects).size(), std::size(kNames) + 1);
  EXPECT_EQ(FilesIn(root.path()), std::set<std::string>{"objects"}) << "nothing lands outside objects/";

  std::u16string too_long(MAX_PATH + 1, u'x');
  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, too_long.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(NamedMutex, AlreadyExistsAcrossProcesses) {
  testing::TempMachineRoot root;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\shared");
  ASSERT_TRUE(mutex);
  {
    testing::TestChild child("mutex-create-and-report", {"Global\\shared"});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Receive(), 'E');

    // The child's handle alone keeps the mutex in existence.
    EXPECT_TRUE(CloseHandle(mutex));
    ScopedHandle opened(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\shared"));
    EXPECT_TRUE(opened);
    opened.reset();

    child.Send('x');
    EXPECT_EQ(child.Wait(), 0);
  }
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\shared"), nullptr) << "gone with its last holder";
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  testing::TestChild fresh("mutex-create-and-report", {"Global\\shared"});
  ASSERT_TRUE(fresh.started());
  EXPECT_EQ(fresh.Receive(), 'N');
  fresh.Send('x');
  EXPECT_EQ(fresh.Wait(), 0);
}

TEST(NamedMutex, ChildProcessOwnsItAndAbandonsItByDying) {
  testing::TempMachineRoot root;
  ScopedHandle mutex(CreateMutexW(nullptr, FALSE, u"Global\\held"));
  ASSERT_TRUE(mutex);

  testing::TestChild child("mutex-take-and-die", {"Global\\held"});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.Receive(), 'L');
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 200), WAIT_TIMEOUT) << "the child owns it";

  child.Send('x');
  ASSERT_EQ(child.Wait(), 0);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get())) << "the abandoned mutex passed to this thread";
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(NamedMutex, KilledOwnerAbandonsItToAWaiterAlreadyBlocked) {
  testing::TempMachineRoot root;
  ScopedHandle mutex(CreateMutexW(nullptr, FALSE, u"killed"));
  ASSERT_TRUE(mutex);
  testing::TestChild child("mutex-take-and-die", {"killed"});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.Receive(), 'L');

  DWORD result = WAIT_FAILED;
  std::thread waiter([&] {
    result = WaitForSingleObject(mutex.get(), 20000);
    if (result == WAIT_ABANDONED) ReleaseMutex(mutex.get());
  });
  child.Kill();
  waiter.join();
  EXPECT_EQ(result, WAIT_ABANDONED);
}

}  // namespace
}  // namespace platform
