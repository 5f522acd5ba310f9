// When timers are due, and waiting for them.
#include "timer_schedule.h"

#include "platform/kernel/clock.h"

namespace platform::user::internal {

std::chrono::nanoseconds TimerClockNow() { return CurrentClock().Uptime(); }

void RescheduleTimer(Timer& timer, std::chrono::nanoseconds now) {
  if (timer.due > now) return;
  // One message however many intervals passed: skip to the next interval.
  auto missed = (now - timer.due) / timer.period;
  timer.due += timer.period * (missed + 1);
}

void WaitUntil(std::unique_lock<std::mutex>& lock, MessageQueue& queue, std::optional<std::chrono::nanoseconds> due) {
  if (!due) {
    queue.wake.wait(lock);
    return;
  }
  auto left = *due - TimerClockNow();
  if (left <= std::chrono::nanoseconds::zero()) return;
  if (SystemClockInForce()) {
    queue.wake.wait_for(lock, left);
    return;
  }
  // A test clock: let the time pass on it (a fake clock jumps at once).
  auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left);
  lock.unlock();
  CurrentClock().Sleep(milliseconds);
  lock.lock();
}

}  // namespace platform::user::internal
