/*
 * Picks the pause after a failed control-pipe connection from kWatchBackoff by the running total
 * of pauses, and loops attempts that alternate address and computer name, keeping total, last
 * pause and suffix in the caller's WatchConnectState across calls.
 */
#include "watch_backoff.h"

#include <chrono>

#include "platform/kernel/clock.h"

namespace harlune {

DWORD NextWatchPause(DWORD total_ms, DWORD previous_ms) {
  for (const BackoffRow& row : kWatchBackoff) {
    if (total_ms >= row.total_from_ms && total_ms < row.total_below_ms) return row.pause_ms;
  }
  return previous_ms;
}

bool PauseOnClock(DWORD pause_ms) {
  platform::CurrentClock().Sleep(std::chrono::milliseconds(pause_ms));
  return true;
}

HANDLE ConnectWithBackoff(WatchConnectState& state, const char16_t* address, const char16_t* computer_name,
                          const std::function<HANDLE(const char16_t* suffix)>& connect,
                          const std::function<bool(DWORD pause_ms)>& pause) {
  for (;;) {
    HANDLE pipe = connect(state.use_computer_name ? computer_name : address);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
    const DWORD pause_ms = NextWatchPause(state.total_ms, state.previous_pause_ms);
    state.previous_pause_ms = pause_ms;
    const bool go_on = pause(pause_ms);
    state.total_ms += pause_ms;
    if (!go_on) return INVALID_HANDLE_VALUE;
    state.use_computer_name = !state.use_computer_name;
    // The limit is checked only after the switch, so a total equal to the limit gets one more
    // attempt: 1798000 + 2000 = 1800000 goes on, and the next 2000 ends it.
    if (state.total_ms > kWatchBackoffTotalLimitMs) return INVALID_HANDLE_VALUE;
  }
}

}  // namespace harlune
