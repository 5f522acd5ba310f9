#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/kernel/sync.h"

namespace platform {
namespace {

// A critical section kept as a plain global, as the system keeps its own.
CRITICAL_SECTION g_section;

BOOL TryEnterOnOtherThread(LPCRITICAL_SECTION section) {
  BOOL entered = FALSE;
  std::thread([&] {
    entered = TryEnterCriticalSection(section);
    if (entered) LeaveCriticalSection(section);
  }).join();
  return entered;
}

TEST(CriticalSection, IsRecursiveForItsHolder) {
  InitializeCriticalSection(&g_section);
  EnterCriticalSection(&g_section);
  EnterCriticalSection(&g_section);
  EXPECT_TRUE(TryEnterCriticalSection(&g_section)) << "the holder enters again without blocking";
  EXPECT_FALSE(TryEnterOnOtherThread(&g_section));

  LeaveCriticalSection(&g_section);
  LeaveCriticalSection(&g_section);
  EXPECT_FALSE(TryEnterOnOtherThread(&g_section)) << "one level is still held";
  LeaveCriticalSection(&g_section);
  EXPECT_TRUE(TryEnterOnOtherThread(&g_section));
  DeleteCriticalSection(&g_section);
}

TEST(CriticalSection, ExcludesOtherThreadsWithAndWithoutSpinning) {
  for (DWORD spin_count : {0u, 4000u, 0x80000FA0u}) {
    SCOPED_TRACE(spin_count);
    struct {
      CRITICAL_SECTION section;
      long counter = 0;  // plain: only the section keeps the increments whole
    } shared;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&shared.section, spin_count));
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
          EnterCriticalSection(&shared.section);
          EnterCriticalSection(&shared.section);
          ++shared.counter;
          LeaveCriticalSection(&shared.section);
          LeaveCriticalSection(&shared.section);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shared.counter, kThreads * kRounds);
    DeleteCriticalSection(&shared.section);
  }
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotHoldItIsIgnored) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  std::thread([&] { LeaveCriticalSection(&section); }).join();
  EXPECT_FALSE(TryEnterOnOtherThread(&section)) << "the holder kept its lock";
  LeaveCriticalSection(&section);
  EXPECT_TRUE(TryEnterOnOtherThread(&section));
  DeleteCriticalSection(&section);
}

}  // namespace
}  // namespace platform
