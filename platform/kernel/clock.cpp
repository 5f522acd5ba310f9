// The system clock, the fake clock for tests, and the Windows time calls.
#include "platform/kernel/clock.h"
#include "platform/kernel/file_io.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/base/last_error.h"

namespace platform {
namespace {

// 1601-01-01 to 1970-01-01, in FILETIME's 100-ns ticks.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000;
constexpr std::int64_t kNanosecondsPerTick = 100;
constexpr LONGLONG kPerformanceFrequency = 1'000'000'000 / kNanosecondsPerTick;

class SystemClock final : public Clock {
 public:
  // CLOCK_BOOTTIME, not CLOCK_MONOTONIC: Windows' tick count goes on while
  // the machine sleeps.
  std::chrono::nanoseconds Uptime() override {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

  // Sleeps to an absolute monotonic deadline, so signals cannot stretch it.
  void Sleep(std::chrono::milliseconds duration) override {
    if (duration.count() <= 0) {
      ::sched_yield();
      return;
    }
    if (duration.count() >= static_cast<std::int64_t>(INFINITE)) {
      for (;;) ::pause();
    }
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    std::int64_t nanoseconds = deadline.tv_nsec + (duration.count() % 1000) * 1'000'000;
    deadline.tv_sec += static_cast<time_t>(duration.count() / 1000 + nanoseconds / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }
};

SystemClock& TheSystemClock() {
  static SystemClock* clock = new SystemClock;  // outlives static destructors of other modules
  return *clock;
}

std::atomic<Clock*> g_clock_for_testing{nullptr};

SYSTEMTIME SystemTimeFrom(std::chrono::system_clock::time_point time, bool local) {
  auto since_epoch = time.time_since_epoch();
  auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds);
  time_t whole = static_cast<time_t>(seconds.count());
  tm parts{};
  if (!(local ? ::localtime_r(&whole, &parts) : ::gmtime_r(&whole, &parts))) return SYSTEMTIME{};
  SYSTEMTIME result{};
  result.wYear = static_cast<WORD>(parts.tm_year + 1900);
  result.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  result.wDayOfWeek = static_cast<WORD>(parts.tm_wday);  // 0 = Sunday on both sides
  result.wDay = static_cast<WORD>(parts.tm_mday);
  result.wHour = static_cast<WORD>(parts.tm_hour);
  result.wMinute = static_cast<WORD>(parts.tm_min);
  result.wSecond = static_cast<WORD>(parts.tm_sec);
  result.wMilliseconds = static_cast<WORD>(milliseconds.count());
  return result;
}

}  // namespace

Clock& CurrentClock() {
  Clock* clock = g_clock_for_testing.load();
  return clock ? *clock : TheSystemClock();
}

void SetClockForTesting(Clock* clock) { g_clock_for_testing.store(clock); }

bool SystemClockInForce() { return g_clock_for_testing.load() == nullptr; }

ScopedClockForTesting::ScopedClockForTesting(Clock& clock) : previous_(g_clock_for_testing.exchange(&clock)) {}

ScopedClockForTesting::~ScopedClockForTesting() { g_clock_for_testing.store(previous_); }

FakeClock::FakeClock(std::chrono::nanoseconds uptime, std::chrono::system_clock::time_point now)
    : uptime_(uptime), now_(now) {}

std::chrono::nanoseconds FakeClock::Uptime() {
  std::lock_guard guard(lock_);
  return uptime_;
}

std::chrono::system_clock::time_point FakeClock::Now() {
  std::lock_guard guard(lock_);
  return now_;
}

void FakeClock::Advance(std::chrono::nanoseconds duration) {
  std::lock_guard guard(lock_);
  uptime_ += duration;
  now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
}

void FakeClock::SetUptime(std::chrono::nanoseconds uptime) {
  std::lock_guard guard(lock_);
  uptime_ = uptime;
}

void FakeClock::SetNow(std::chrono::system_clock::time_point now) {
  std::lock_guard guard(lock_);
  now_ = now;
}

// NB: the C++ clock counts int64 nanoseconds from 1970, so it spans only
// 1677 to 2262, while FILETIME spans 1601 to 60056; a FILETIME outside the
// C++ clock's span is clamped to its nearest end.
constexpr std::int64_t kFirstTick = kFileTimeUnixEpoch + INT64_MIN / kNanosecondsPerTick;
constexpr std::int64_t kLastTick = kFileTimeUnixEpoch + INT64_MAX / kNanosecondsPerTick;
static_assert(kFirstTick > 0, "every C++ clock time is a FILETIME");

FILETIME FileTimeFromTimePoint(std::chrono::system_clock::time_point time) {
  // Whole seconds toward the past and the nanoseconds after them, for the one
  // POSIX-to-FILETIME conversion of the files area.
  constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
  std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
  if (rest < 0) {
    rest += kNanosecondsPerSecond;
    --seconds;
  }
  return FileTimeFromUnix(seconds, rest);
}

std::chrono::system_clock::time_point TimePointFromFileTime(const FILETIME& file_time) {
  std::uint64_t value = (static_cast<std::uint64_t>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
  std::int64_t ticks = value > static_cast<std::uint64_t>(kLastTick) ? kLastTick : static_cast<std::int64_t>(value);
  if (ticks < kFirstTick) ticks = kFirstTick;
  std::chrono::nanoseconds since_epoch((ticks - kFileTimeUnixEpoch) * kNanosecondsPerTick);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

}  // namespace platform

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
  // A thread that polls with Sleep(0) must let others run even on a fake clock.
  if (dwMilliseconds == 0) ::sched_yield();
  platform::CurrentClock().Sleep(std::chrono::milliseconds(dwMilliseconds));
}

extern "C" ULONGLONG WINAPI GetTickCount64() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(platform::CurrentClock().Uptime()).count());
}

extern "C" DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

extern "C" BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = platform::CurrentClock().Uptime().count() / platform::kNanosecondsPerTick;
  return TRUE;
}

extern "C" BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = platform::kPerformanceFrequency;
  return TRUE;
}

extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = platform::SystemTimeFrom(platform::CurrentClock().Now(), false);
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = platform::SystemTimeFrom(platform::CurrentClock().Now(), true);
}

extern "C" void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = platform::FileTimeFromTimePoint(platform::CurrentClock().Now());
}
