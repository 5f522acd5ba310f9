// The driver's entry: DrvEnableDriver's refusals, its table and the named
// mutex it makes, and DrvDisableDriver.
#include <gtest/gtest.h>

#include <set>

#include "driver_hooks.h"
#include "driver_lock.h"
#include "job_state.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/sync.h"
#include "sync_test_child.h"
#include "temp_machine_root.h"

namespace harlune {
namespace {

bool DriverMutexExists() {
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, DriverMutexName().c_str());
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

// Another process of the same logon (the spooler side, say) holds its
// driver lock until told to let go.
int HoldDriverLock(const std::vector<std::string>&) {
  DRVENABLEDATA data{};
  if (!DrvEnableDriver(0x20000, sizeof data, &data)) return 2;
  ScopedDriverLock lock;
  platform::testing::SendToParent('L');
  platform::testing::ReadByte(STDIN_FILENO, platform::testing::kChildTimeoutMs);
  return 0;
}

constexpr platform::testing::ChildRole kChildRoles[] = {{"hold-driver-lock", HoldDriverLock}};
[[maybe_unused]] const bool kRolesHooked = platform::testing::RunChildRoleIfAsked(kChildRoles);

TEST(DriverEntry, AnotherProcessHoldingItsLockDoesNotBlockThisOne) {
  platform::testing::TempMachineRoot root;
  platform::testing::TestChild other("hold-driver-lock", {});
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Receive(), std::optional<char>('L'));
  DRVENABLEDATA data{};
  ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, DriverMutexName().c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  DrvDisableDriver();
  other.Send('x');
  EXPECT_EQ(other.Wait(), 0);
}

TEST(DriverEntry, RefusesAnOldEngineOrAShortRecordWithoutMakingTheMutex) {
  platform::testing::TempMachineRoot root;
  struct Case {
    ULONG version;
    ULONG size;
  };
  for (const Case c : {Case{0x1FFFF, sizeof(DRVENABLEDATA)}, Case{0x20000, 15}}) {
    SCOPED_TRACE(c.version);
    DRVENABLEDATA data{};
    EXPECT_FALSE(DrvEnableDriver(c.version, c.size, &data));
    EXPECT_EQ(data.pdrvfn, nullptr);
    EXPECT_FALSE(DriverMutexExists());
  }
}

TEST(DriverEntry, HandsTheEngineEveryHookOnceAndMakesTheMutex) {
  platform::testing::TempMachineRoot root;
  JobState().job_page_count = 5;
  DRVENABLEDATA data{};
  ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  ASSERT_NE(data.pdrvfn, nullptr);
  EXPECT_EQ(JobState().job_page_count, 0);
  EXPECT_TRUE(DriverMutexExists());

  // The order the engine is handed them; each index once, each to its hook.
  const ULONG expected[] = {
      INDEX_DrvEnablePDEV,   INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV,         INDEX_DrvEnableSurface,
      INDEX_DrvDisableSurface, INDEX_DrvStartDoc,   INDEX_DrvEndDoc,              INDEX_DrvStartPage,
      INDEX_DrvSendPage,     INDEX_DrvCopyBits,     INDEX_DrvStrokePath,          INDEX_DrvTextOut,
      INDEX_DrvResetPDEV,    INDEX_DrvBitBlt,       INDEX_DrvStretchBlt,          INDEX_DrvDitherColor,
      INDEX_DrvRealizeBrush, INDEX_DrvFillPath,     INDEX_DrvStrokeAndFillPath,   INDEX_DrvPaint,
      INDEX_DrvEscape,       INDEX_DrvDrawEscape,   INDEX_DrvStartBanding,        INDEX_DrvNextBand,
      INDEX_DrvSetPalette};
  ASSERT_EQ(data.c, std::size(expected));
  std::set<ULONG> seen;
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i]) << i;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << i;
    seen.insert(data.pdrvfn[i].iFunc);
  }
  EXPECT_EQ(seen.size(), data.c);
  EXPECT_EQ(data.pdrvfn[0].pfn, reinterpret_cast<PFN>(&DrvEnablePDEV));
  EXPECT_EQ(data.pdrvfn[13].pfn, reinterpret_cast<PFN>(&DrvBitBlt));
  EXPECT_EQ(data.pdrvfn[11].pfn, reinterpret_cast<PFN>(&DrvTextOut));

  // A second enable keeps one mutex handle.
  HANDLE first = JobState().driver_mutex;
  ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));
  EXPECT_EQ(JobState().driver_mutex, first);

  DrvDisableDriver();
  EXPECT_EQ(JobState().driver_mutex, nullptr);
  EXPECT_FALSE(DriverMutexExists());
}

}  // namespace
}  // namespace harlune
