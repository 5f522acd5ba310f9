// The watch thread's pauses between failed connection attempts to the
// control pipe, and the connect loop that takes them.
#pragma once

#include <functional>
#include <span>

#include "platform/base/types.h"

namespace harlune {

// One row: the pause taken while the total of pauses so far lies in
// [total_from_ms, total_below_ms).
struct BackoffRow {
  DWORD pause_ms;
  DWORD total_from_ms;
  DWORD total_below_ms;
};

inline constexpr BackoffRow kWatchBackoff[] = {
    {100, 0, 10000},           {250, 10000, 60000},         {500, 60000, 300000},
    {1000, 300000, 600000},    {2000, 600000, 1800000},
};
// The thread ends once its pauses, summed over its whole life, pass this.
inline constexpr DWORD kWatchBackoffTotalLimitMs = 1800000;
// The pause taken when no row matches before any row did.
inline constexpr DWORD kWatchFirstFallbackPauseMs = 1000;

// The pause for a total of `total_ms`; `previous_ms` when no row matches.
DWORD NextWatchPause(DWORD total_ms, DWORD previous_ms);

// What the connect loop keeps over the thread's life: the total is never
// reset, and the suffix stays on the one that last worked.
struct WatchConnectState {
  DWORD total_ms = 0;
  DWORD previous_pause_ms = kWatchFirstFallbackPauseMs;
  bool use_computer_name = false;
};

// Lets a pause pass on the platform's clock; always true.
bool PauseOnClock(DWORD pause_ms);

// Tries `connect` with the machine's address or its computer name as the
// control pipe's suffix, switching after every failed attempt and taking
// the table's pause with `pause` between attempts. The connected pipe, or
// INVALID_HANDLE_VALUE once the total of pauses passes the limit or `pause`
// answers false (the thread is to stop).
HANDLE ConnectWithBackoff(WatchConnectState& state, const char16_t* address, const char16_t* computer_name,
                          const std::function<HANDLE(const char16_t* suffix)>& connect,
                          const std::function<bool(DWORD pause_ms)>& pause = PauseOnClock);

}  // namespace harlune
