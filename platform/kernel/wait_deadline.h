// The end of a wait with a time-out, on CLOCK_MONOTONIC.
//
// Every kernel wait of the layer (mutexes, events, threads, processes) turns
// its millisecond time-out into one absolute deadline first, so a wait that
// wakes early (a signal, a stolen auto-reset event) goes back to sleep for
// the time that is left, not for the whole time-out again. The monotonic
// clock keeps a change of the wall clock from stretching or cutting a wait.
#pragma once

#include <time.h>

#include <climits>
#include <cstdint>

#include "platform/base/types.h"

namespace platform::internal {

class WaitDeadline {
 public:
  explicit WaitDeadline(DWORD timeout_ms) : infinite_(timeout_ms == INFINITE) {
    if (infinite_) return;
    ::clock_gettime(CLOCK_MONOTONIC, &at_);
    std::int64_t nanoseconds = at_.tv_nsec + static_cast<std::int64_t>(timeout_ms % 1000) * 1'000'000;
    at_.tv_sec += timeout_ms / 1000 + nanoseconds / 1'000'000'000;
    at_.tv_nsec = nanoseconds % 1'000'000'000;
  }

  bool infinite() const { return infinite_; }

  // The deadline as an absolute CLOCK_MONOTONIC time; meaningless when infinite.
  const timespec& at() const { return at_; }

  // Milliseconds left, rounded up so a poll() never returns just before the
  // deadline; -1 (poll's "for ever") when infinite, 0 once passed.
  int RemainingMs() const {
    if (infinite_) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t left_ns = (static_cast<std::int64_t>(at_.tv_sec) - now.tv_sec) * 1'000'000'000 + (at_.tv_nsec - now.tv_nsec);
    if (left_ns <= 0) return 0;
    std::int64_t left_ms = (left_ns + 999'999) / 1'000'000;
    return left_ms > INT_MAX ? INT_MAX : static_cast<int>(left_ms);
  }

  bool Passed() const { return RemainingMs() == 0; }

 private:
  bool infinite_;
  timespec at_{};
};

}  // namespace platform::internal
