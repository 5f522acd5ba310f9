#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/kernel/clock.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
         a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::string Show(const SYSTEMTIME& t) {
  return std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + " (" +
         std::to_string(t.wDayOfWeek) + ") " + std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" +
         std::to_string(t.wSecond) + "." + std::to_string(t.wMilliseconds);
}

// Sets TZ for one scope (POSIX TZ strings, which need no time zone files).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TEST(Clock, FakeClockDrivesTickCountAndSleep) {
  FakeClock clock(1h);
  ScopedClockForTesting scoped(clock);
  EXPECT_EQ(GetTickCount64(), 3'600'000u);
  EXPECT_EQ(GetTickCount(), 3'600'000u);

  auto real_start = std::chrono::steady_clock::now();
  Sleep(60'000);  // a minute of fake time passes at once
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, 30s) << "Sleep blocked on a fake clock";
  EXPECT_EQ(GetTickCount64(), 3'660'000u);

  SYSTEMTIME before{}, after{};
  GetSystemTime(&before);
  Sleep(1500);
  GetSystemTime(&after);
  EXPECT_EQ(before.wSecond, 0);
  EXPECT_EQ(before.wMinute, 1);
  EXPECT_EQ(after.wSecond, 1);
  EXPECT_EQ(after.wMilliseconds, 500) << "the wall clock moves with the fake uptime";

  LARGE_INTEGER counter{}, frequency{};
  EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_TRUE(QueryPerformanceCounter(&counter));
  EXPECT_EQ(counter.QuadPart / frequency.QuadPart, 3661);
}

TEST(Clock, SystemClockInForceOnlyWithoutATestClock) {
  EXPECT_TRUE(platform::SystemClockInForce());
  {
    FakeClock clock;
    ScopedClockForTesting scoped(clock);
    EXPECT_FALSE(platform::SystemClockInForce());
  }
  EXPECT_TRUE(platform::SystemClockInForce());
}

TEST(Clock, TickCountWrapsAfter32Bits) {
  constexpr std::uint64_t kWrap = 1ull << 32;
  FakeClock clock(std::chrono::milliseconds(kWrap - 10));
  ScopedClockForTesting scoped(clock);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF6u);
  clock.Advance(25ms);
  EXPECT_EQ(GetTickCount(), 15u);
  EXPECT_EQ(GetTickCount64(), kWrap + 15);
  // The usual elapsed-time arithmetic survives the wrap.
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - 0xFFFFFFF6u), 25u);
}

TEST(Clock, SystemTimeFieldsComeFromTheWallClock) {
  struct Case {
    std::chrono::system_clock::time_point at;
    SYSTEMTIME expected;  // year, month, day of week (0 = Sunday), day, h, m, s, ms
  };
  const Case kCases[] = {
      {sys_days{std::chrono::year{1970} / 1 / 1}, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {sys_days{std::chrono::year{2024} / 2 / 29} + 23h + 59min + 59s + 999ms, {2024, 2, 4, 29, 23, 59, 59, 999}},
      {sys_days{std::chrono::year{2000} / 3 / 1} + 12h + 34min + 56s + 789ms, {2000, 3, 3, 1, 12, 34, 56, 789}},
      {sys_days{std::chrono::year{2026} / 1 / 4} + 7h, {2026, 1, 0, 4, 7, 0, 0, 0}},
      {sys_days{std::chrono::year{1969} / 12 / 31} + 23h + 59min + 59s + 500ms, {1969, 12, 3, 31, 23, 59, 59, 500}},
  };
  ScopedTimeZone utc("UTC0");
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(c.expected));
    FakeClock clock(1h, c.at);
    ScopedClockForTesting scoped(clock);
    SYSTEMTIME utc_time{}, local_time{};
    GetSystemTime(&utc_time);
    GetLocalTime(&local_time);
    EXPECT_TRUE(SameTime(utc_time, c.expected)) << Show(utc_time);
    EXPECT_TRUE(SameTime(local_time, c.expected)) << Show(local_time);
  }
}

TEST(Clock, LocalTimeFollowsTheTimeZone) {
  ScopedTimeZone tokyo("JST-9");
  FakeClock clock(1h, sys_days{std::chrono::year{2026} / 1 / 1} + 20h + 30min);
  ScopedClockForTesting scoped(clock);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  SYSTEMTIME expected{2026, 1, 5, 2, 5, 30, 0, 0};  // Friday morning in Tokyo
  EXPECT_TRUE(SameTime(local, expected)) << Show(local);
}

TEST(Clock, FileTimesCount100NanosecondsFrom1601) {
  struct Case {
    std::chrono::system_clock::time_point at;
    std::uint64_t ticks;
  };
  const Case kCases[] = {
      {sys_days{std::chrono::year{1970} / 1 / 1}, 116444736000000000ull},
      {sys_days{std::chrono::year{1900} / 1 / 1}, 94354848000000000ull},
      {sys_days{std::chrono::year{2026} / 1 / 1} + 1234567ns * 100, 134116992000000000ull + 1234567},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ticks);
    FILETIME file_time = FileTimeFromTimePoint(c.at);
    EXPECT_EQ((std::uint64_t{file_time.dwHighDateTime} << 32) | file_time.dwLowDateTime, c.ticks);
    EXPECT_EQ(TimePointFromFileTime(file_time), c.at);

    FakeClock clock(1h, c.at);
    ScopedClockForTesting scoped(clock);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    EXPECT_EQ(now.dwLowDateTime, file_time.dwLowDateTime);
    EXPECT_EQ(now.dwHighDateTime, file_time.dwHighDateTime);
  }
  // FILETIMEs beyond the C++ clock's span (1677 to 2262) end at its ends.
  EXPECT_LT(TimePointFromFileTime(FILETIME{0, 0}), sys_days{std::chrono::year{1678} / 1 / 1});
  EXPECT_GT(TimePointFromFileTime(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}), sys_days{std::chrono::year{2262} / 1 / 1});
}

TEST(Clock, ScopedClocksNestAndRestore) {
  FakeClock outer(1h), inner(2h);
  {
    ScopedClockForTesting first(outer);
    {
      ScopedClockForTesting second(inner);
      EXPECT_EQ(GetTickCount64(), 7'200'000u);
    }
    EXPECT_EQ(GetTickCount64(), 3'600'000u);
  }
  EXPECT_NE(&CurrentClock(), &outer);
  EXPECT_NE(&CurrentClock(), &inner);
}

TEST(Clock, SystemClockMovesForwardWhileSleeping) {
  ULONGLONG start = GetTickCount64();
  LARGE_INTEGER counter_start{}, counter_end{};
  QueryPerformanceCounter(&counter_start);
  Sleep(30);
  ULONGLONG end = GetTickCount64();
  QueryPerformanceCounter(&counter_end);
  EXPECT_GE(end - start, 29u) << "Sleep returned early";
  EXPECT_GE(counter_end.QuadPart - counter_start.QuadPart, 290'000) << "the counter runs at 10 MHz";

  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

}  // namespace
}  // namespace platform
