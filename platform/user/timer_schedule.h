// When timers are due, and waiting for the next one on the clock in force.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "user_state.h"

namespace platform::user::internal {

// The clock's time that timers are measured on.
std::chrono::nanoseconds TimerClockNow();

// Moves a timer whose message was taken to the first whole interval after now.
void RescheduleTimer(Timer& timer, std::chrono::nanoseconds now);

// Waits on the queue until `due` (or until woken, whichever is first): on the
// system clock a real wait; with a test clock in force the time passes on
// that clock instead. No `due`: waits until woken. Lock held.
void WaitUntil(std::unique_lock<std::mutex>& lock, MessageQueue& queue, std::optional<std::chrono::nanoseconds> due);

}  // namespace platform::user::internal
