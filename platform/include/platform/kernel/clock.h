// Time: the clock every time-telling call of the layer reads, and the Windows
// calls on top of it.
//
// Sleep, GetTickCount(64), QueryPerformanceCounter, GetSystemTime(AsFileTime)
// and GetLocalTime all ask CurrentClock(). Normally that is the system clock;
// a test puts a FakeClock in its place (ScopedClockForTesting) and then the
// tick count and the dates answer the fake time, and Sleep advances the fake
// clock at once instead of blocking. Kernel waits with a time-out
// (WaitForSingleObject and friends) always run on real time: they may wait on
// other processes, which do not see a fake clock.
//
// Modules that tell time (UI timers, watch threads) read CurrentClock() too,
// so their tests can drive time.
#pragma once

#include <chrono>
#include <mutex>

#include "platform/base/types.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since a fixed start (for the system clock: boot, counting suspended
  // time as GetTickCount does). Never goes back.
  virtual std::chrono::nanoseconds Uptime() = 0;
  // The wall-clock time, UTC.
  virtual std::chrono::system_clock::time_point Now() = 0;
  // Lets `duration` pass: the system clock blocks the calling thread, a fake
  // clock moves forward by `duration` and returns at once.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The clock in force: the one set for testing, else the system clock.
Clock& CurrentClock();

// Makes `clock` the clock in force for every thread; null restores the system
// clock. The caller keeps `clock` alive while it is set.
void SetClockForTesting(Clock* clock);

// True while no clock set for testing is in force. A wait for a time on the
// clock (a window timer) blocks on a condition with a deadline when this holds,
// and lets the time pass with Clock::Sleep otherwise, so a fake clock jumps.
bool SystemClockInForce();

// A manual clock for tests. Starts at the given uptime and wall-clock time
// and moves only when told to (Advance, Set*) or when someone sleeps on it.
// Safe to use from several threads.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::chrono::nanoseconds uptime = std::chrono::hours(1),
                     std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2026} /
                                                                                       std::chrono::January / 1});

  std::chrono::nanoseconds Uptime() override;
  std::chrono::system_clock::time_point Now() override;
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }

  // Moves uptime and wall-clock time forward together.
  void Advance(std::chrono::nanoseconds duration);
  void SetUptime(std::chrono::nanoseconds uptime);
  void SetNow(std::chrono::system_clock::time_point now);

 private:
  std::mutex lock_;
  std::chrono::nanoseconds uptime_;
  std::chrono::system_clock::time_point now_;
};

// Puts a clock in force for one scope and restores the previous one after.
class ScopedClockForTesting {
 public:
  explicit ScopedClockForTesting(Clock& clock);
  ~ScopedClockForTesting();
  ScopedClockForTesting(const ScopedClockForTesting&) = delete;
  ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;

 private:
  Clock* previous_;
};

// FILETIME (100-ns intervals since 1601-01-01 UTC) and the C++ clock's time.
FILETIME FileTimeFromTimePoint(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point TimePointFromFileTime(const FILETIME& file_time);

}  // namespace platform

extern "C" {

// Sleeps dwMilliseconds on the clock in force. Sleep(0) gives the processor
// to another thread; Sleep(INFINITE) on the system clock never returns.
void WINAPI Sleep(DWORD dwMilliseconds);

// Milliseconds of uptime; the 32-bit form wraps after 49.7 days.
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();

// The uptime in counts of QueryPerformanceFrequency (10 MHz). FALSE with
// ERROR_INVALID_PARAMETER for a null pointer.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// The wall-clock time: UTC, or local time in the process's time zone (TZ).
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

}  // extern "C"
