#include "platform/base/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "local_block.h"
#include "platform/base/last_error.h"

namespace {

// One family's entry points, so that every case runs on Global* and Local*.
struct Family {
  const char* name;
  HGLOBAL(WINAPI* alloc)(UINT, SIZE_T);
  HGLOBAL(WINAPI* free)(HGLOBAL);
  LPVOID(WINAPI* lock)(HGLOBAL);
  BOOL(WINAPI* unlock)(HGLOBAL);
  SIZE_T(WINAPI* size)(HGLOBAL);
  HGLOBAL(WINAPI* realloc)(HGLOBAL, SIZE_T, UINT);
  HGLOBAL(WINAPI* handle)(LPCVOID);
};
const Family kFamilies[] = {
    {"Global", GlobalAlloc, GlobalFree, GlobalLock, GlobalUnlock, GlobalSize, GlobalReAlloc, GlobalHandle},
    {"Local", LocalAlloc, LocalFree, LocalLock, LocalUnlock, LocalSize, LocalReAlloc, LocalHandle},
};

bool AllBytesAre(const void* p, std::size_t n, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

void FillCounting(void* p, std::size_t n) {
  auto* bytes = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
}

bool HoldsCounting(const void* p, std::size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != static_cast<unsigned char>(i + 1)) return false;
  }
  return true;
}

// Frees a dirty block of `n` bytes, so that the allocator's next block of that
// size is likely to be the same memory: zero-filling must then really clear it.
void LeaveDirtyMemory(std::size_t n) {
  void* p = std::malloc(n);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xCD, n);
  std::free(p);
}

struct KindCase {
  const char* name;
  UINT flags;
  bool moveable;
  bool zeroed;
};
constexpr KindCase kKinds[] = {
    {"GMEM_FIXED", GMEM_FIXED, false, false},
    {"GPTR", GPTR, false, true},
    {"GMEM_MOVEABLE", GMEM_MOVEABLE, true, false},
    {"GHND", GHND, true, true},
};

TEST(GlobalMemory, FixedBlocksAreTheirPointerAndMoveableBlocksLockToOne) {
  constexpr SIZE_T kBytes = 200;
  for (const Family& family : kFamilies) {
    for (const KindCase& kind : kKinds) {
      SCOPED_TRACE(std::string(family.name) + " " + kind.name);
      LeaveDirtyMemory(kBytes);
      HGLOBAL block = family.alloc(kind.flags, kBytes);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(family.size(block), kBytes);

      auto* data = static_cast<unsigned char*>(family.lock(block));
      ASSERT_NE(data, nullptr);
      if (kind.zeroed) {
        EXPECT_TRUE(AllBytesAre(data, kBytes, 0));
      }
      FillCounting(data, kBytes);
      if (kind.moveable) {
        EXPECT_NE(static_cast<void*>(data), block);
        EXPECT_EQ(family.handle(data), block);
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_FALSE(family.unlock(block));
        EXPECT_EQ(GetLastError(), NO_ERROR);
      } else {
        EXPECT_EQ(static_cast<void*>(data), block);
        EXPECT_EQ(family.handle(data), block);
        EXPECT_TRUE(family.unlock(block));  // fixed blocks have no lock count
      }
      EXPECT_TRUE(HoldsCounting(family.lock(block), kBytes));
      family.unlock(block);
      EXPECT_EQ(family.free(block), nullptr);
    }
  }
}

TEST(GlobalMemory, UnlockCountsDownAndReportsTheEnd) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  void* first = GlobalLock(block);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GlobalLock(block), first);

  EXPECT_TRUE(GlobalUnlock(block));  // still locked once
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, RefusesWhatIsNotALiveBlock) {
  // A live moveable block, whose locked pointer is not a handle.
  HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 32);
  ASSERT_NE(moveable, nullptr);
  void* locked = GlobalLock(moveable);
  ASSERT_NE(locked, nullptr);
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 32);
  ASSERT_NE(fixed, nullptr);
  HGLOBAL freed_fixed = GlobalAlloc(GMEM_FIXED, 32);
  HGLOBAL freed_moveable = GlobalAlloc(GMEM_MOVEABLE, 32);
  ASSERT_EQ(GlobalFree(freed_fixed), nullptr);
  ASSERT_EQ(GlobalFree(freed_moveable), nullptr);
  int on_stack = 0;
  void* from_malloc = std::malloc(32);

  struct NotABlock {
    const char* name;
    HGLOBAL value;
  };
  const NotABlock cases[] = {
      {"freed fixed block (double free)", freed_fixed},
      {"freed moveable handle", freed_moveable},
      {"pointer of a locked moveable block", locked},
      {"inside a fixed block", static_cast<unsigned char*>(fixed) + 8},
      {"stack address", &on_stack},
      {"malloc pointer", from_malloc},
  };
  for (const NotABlock& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GlobalFree(c.value), c.value);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(GlobalSize(c.value), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(GlobalLock(c.value), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(GlobalUnlock(c.value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(GlobalReAlloc(c.value, 64, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    if (c.value != locked) {
      SetLastError(0);
      EXPECT_EQ(GlobalHandle(c.value), nullptr);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);

  // The refusals left the live blocks alone.
  EXPECT_EQ(GlobalSize(moveable), 32u);
  EXPECT_EQ(GlobalFree(moveable), nullptr);  // freed although locked
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  std::free(from_malloc);
}

TEST(GlobalMemory, ZeroSizeFixedBlocksAreRealPointersAndMoveableOnesAreDiscarded) {
  HGLOBAL a = GlobalAlloc(GMEM_FIXED, 0);
  HGLOBAL b = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(GlobalSize(a), 0u);
  EXPECT_EQ(GlobalLock(a), a);
  EXPECT_EQ(GlobalFree(a), nullptr);
  EXPECT_EQ(GlobalFree(b), nullptr);

  HGLOBAL discarded = GlobalAlloc(GHND, 0);
  ASSERT_NE(discarded, nullptr);
  EXPECT_EQ(GlobalSize(discarded), 0u);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(discarded), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DISCARDED);

  // The handle stays valid: reallocating gives it storage, resizing to 0 takes it back.
  LeaveDirtyMemory(24);
  ASSERT_EQ(GlobalReAlloc(discarded, 24, GMEM_ZEROINIT), discarded);
  void* data = GlobalLock(discarded);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(AllBytesAre(data, 24, 0));
  GlobalUnlock(discarded);
  ASSERT_EQ(GlobalReAlloc(discarded, 0, GMEM_MOVEABLE), discarded);
  EXPECT_EQ(GlobalSize(discarded), 0u);
  EXPECT_EQ(GlobalLock(discarded), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DISCARDED);
  EXPECT_EQ(GlobalFree(discarded), nullptr);
}

TEST(GlobalMemory, HugeRequestsFailWithNotEnoughMemory) {
  constexpr SIZE_T kHuge[] = {SIZE_MAX, SIZE_T{1} << 62, (SIZE_T{1} << 40) + 1};
  for (const Family& family : kFamilies) {
    for (UINT flags : {GMEM_FIXED, GHND}) {
      for (SIZE_T bytes : kHuge) {
        SCOPED_TRACE(std::string(family.name) + " flags " + std::to_string(flags) + " bytes " + std::to_string(bytes));
        SetLastError(0);
        EXPECT_EQ(family.alloc(flags, bytes), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

        // A reallocation that fails leaves the block as it was.
        HGLOBAL block = family.alloc(flags, 16);
        ASSERT_NE(block, nullptr);
        FillCounting(family.lock(block), 16);
        family.unlock(block);
        SetLastError(0);
        EXPECT_EQ(family.realloc(block, bytes, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(family.size(block), 16u);
        EXPECT_TRUE(HoldsCounting(family.lock(block), 16));
        family.unlock(block);
        EXPECT_EQ(family.free(block), nullptr);
      }
    }
  }
}

TEST(GlobalMemory, ReAllocKeepsContentsAndMovesOnlyWhenAllowed) {
  enum class Handle { kSame, kAny };
  struct ReAllocCase {
    const char* name;
    UINT alloc_flags;
    bool locked;
    UINT realloc_flags;
    SIZE_T new_size;
    bool succeeds;
    Handle handle;
  };
  constexpr SIZE_T kOld = 16;
  constexpr SIZE_T kGrown = 1000;
  constexpr ReAllocCase kCases[] = {
      {"fixed shrinks in place", GMEM_FIXED, false, 0, 8, true, Handle::kSame},
      {"fixed cannot grow without GMEM_MOVEABLE", GMEM_FIXED, false, 0, kGrown, false, Handle::kSame},
      {"fixed grows when it may move", GMEM_FIXED, false, GMEM_MOVEABLE | GMEM_ZEROINIT, kGrown, true, Handle::kAny},
      {"unlocked moveable grows under its handle", GMEM_MOVEABLE, false, GMEM_ZEROINIT, kGrown, true, Handle::kSame},
      {"locked moveable cannot move", GMEM_MOVEABLE, true, GMEM_ZEROINIT, kGrown, false, Handle::kSame},
      {"locked moveable moves when allowed", GMEM_MOVEABLE, true, GMEM_MOVEABLE | GMEM_ZEROINIT, kGrown, true,
       Handle::kSame},
      {"moveable shrinks", GMEM_MOVEABLE, false, 0, 4, true, Handle::kSame},
  };
  for (const Family& family : kFamilies) {
    for (const ReAllocCase& c : kCases) {
      SCOPED_TRACE(std::string(family.name) + " " + c.name);
      HGLOBAL block = family.alloc(c.alloc_flags, kOld);
      ASSERT_NE(block, nullptr);
      FillCounting(family.lock(block), kOld);
      if (!c.locked) family.unlock(block);
      LeaveDirtyMemory(kGrown);

      SetLastError(0);
      HGLOBAL result = family.realloc(block, c.new_size, c.realloc_flags);
      if (!c.succeeds) {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        result = block;
      } else {
        ASSERT_NE(result, nullptr);
        if (c.handle == Handle::kSame) {
          EXPECT_EQ(result, block);
        }
      }
      const SIZE_T expected_size = c.succeeds ? c.new_size : kOld;
      EXPECT_EQ(family.size(result), expected_size);

      auto* data = static_cast<unsigned char*>(family.lock(result));
      ASSERT_NE(data, nullptr);
      EXPECT_TRUE(HoldsCounting(data, std::min(kOld, expected_size)));
      if (c.succeeds && (c.realloc_flags & GMEM_ZEROINIT) && c.new_size > kOld) {
        EXPECT_TRUE(AllBytesAre(data + kOld, c.new_size - kOld, 0));
      }
      if (c.alloc_flags & GMEM_MOVEABLE) {
        // The lock taken above, if any, survived the move: two unlocks end it.
        EXPECT_EQ(family.unlock(result), c.locked ? TRUE : FALSE);
        if (c.locked) {
          EXPECT_FALSE(family.unlock(result));
        }
      }
      EXPECT_EQ(family.free(result), nullptr);
    }
  }
}

TEST(GlobalMemory, ZeroInitClearsARegrownPartInPlace) {
  for (UINT flags : {GMEM_FIXED, GMEM_MOVEABLE}) {
    SCOPED_TRACE(flags);
    HGLOBAL block = GlobalAlloc(flags, 16);
    ASSERT_NE(block, nullptr);
    FillCounting(GlobalLock(block), 16);
    GlobalUnlock(block);
    ASSERT_EQ(GlobalReAlloc(block, 8, 0), block);
    ASSERT_EQ(GlobalReAlloc(block, 16, GMEM_ZEROINIT), block);
    const void* data = GlobalLock(block);
    EXPECT_TRUE(HoldsCounting(data, 8));
    EXPECT_TRUE(AllBytesAre(static_cast<const unsigned char*>(data) + 8, 8, 0));
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

TEST(GlobalMemory, RefusesUnknownFlagsAndIgnoresTheObsoleteOnes) {
  struct FlagCase {
    const char* name;
    const Family& family;
    UINT flags;
    bool accepted;
  };
  const FlagCase kCases[] = {
      {"GMEM_DDESHARE", kFamilies[0], GMEM_MOVEABLE | 0x2000, true},
      {"GMEM_DISCARDABLE", kFamilies[0], GMEM_MOVEABLE | 0x0100, true},
      {"GMEM_NOCOMPACT", kFamilies[0], GMEM_FIXED | 0x0010, true},
      {"GMEM_MODIFY", kFamilies[0], 0x0080, false},
      {"bit 0", kFamilies[0], 0x0001, false},
      {"bit 15", kFamilies[0], 0x8000, false},
      {"LMEM_DISCARDABLE", kFamilies[1], LMEM_MOVEABLE | 0x0F00, true},
      {"GMEM_DDESHARE for Local", kFamilies[1], 0x2000, false},
  };
  for (const FlagCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    HGLOBAL block = c.family.alloc(c.flags, 8);
    if (c.accepted) {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(c.family.free(block), nullptr);
    } else {
      EXPECT_EQ(block, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }

  // GMEM_MODIFY is not supported: the block is left as it was.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 8);
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(block, 0, 0x0080 | GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GlobalSize(block), 8u);
  GlobalFree(block);
}

TEST(LocalMemory, LayerBlocksAreZeroFilledAndFreedByLocalFree) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{4096}}) {
    SCOPED_TRACE(bytes);
    LeaveDirtyMemory(bytes);
    void* block = platform::internal::AllocateLocalBlock(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalSize(block), bytes);
    EXPECT_TRUE(AllBytesAre(block, bytes, 0));
    EXPECT_EQ(LocalFree(block), nullptr);
  }
  // One heap behind both families.
  EXPECT_EQ(LocalFree(GlobalAlloc(GPTR, 8)), nullptr);
  EXPECT_EQ(GlobalFree(LocalAlloc(LHND, 8)), nullptr);
}

TEST(GlobalMemory, BlocksOfManyThreadsStayApart) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        UINT flags = (i % 2) ? GHND : GPTR;
        HGLOBAL block = GlobalAlloc(flags, 16 + i % 64);
        auto* data = static_cast<unsigned char*>(GlobalLock(block));
        if (!data) {
          ++failures[t];
          continue;
        }
        std::memset(data, t, 16);
        if (!AllBytesAre(data, 16, static_cast<unsigned char>(t))) ++failures[t];
        GlobalUnlock(block);
        if (GlobalFree(block) != nullptr) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
