// SetTimer and KillTimer: timers of a window or of the calling thread.
#include "platform/user/timer.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/kernel/thread.h"
#include "timer_schedule.h"

using namespace platform::user::internal;

namespace {

// The thread's timer of a window (or thread timer, hwnd NULL) with an id.
Timer* FindTimer(MessageQueue& queue, HWND hwnd, UINT_PTR id) {
  auto found = std::find_if(queue.timers.begin(), queue.timers.end(),
                            [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  return found == queue.timers.end() ? nullptr : &*found;
}

// Checks that hwnd is NULL or a window of the calling thread; sets the last
// error when it is not.
bool TimerWindowIsOwn(State& state, HWND hwnd) {
  if (!hwnd) return true;
  Window* window = state.Find(hwnd);
  if (!window || !window->queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

extern "C" UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  if (!TimerWindowIsOwn(state, hWnd)) return 0;

  UINT_PTR id = nIDEvent;
  if (!hWnd && (id == 0 || !FindTimer(*queue, nullptr, id))) {
    // A new thread timer: an id no timer of this thread has.
    do {
      id = state.next_thread_timer++;
    } while (id == 0 || FindTimer(*queue, nullptr, id));
  }
  uElapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  std::chrono::nanoseconds period = std::chrono::milliseconds(uElapse);

  Timer* timer = FindTimer(*queue, hWnd, id);
  if (!timer) {
    queue->timers.push_back(Timer{hWnd, id, {}, {}, nullptr});
    timer = &queue->timers.back();
  }
  timer->period = period;
  timer->due = TimerClockNow() + period;
  timer->proc = lpTimerFunc;
  queue->wake.notify_all();
  return id != 0 ? id : 1;
}

extern "C" BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  if (!TimerWindowIsOwn(state, hWnd)) return FALSE;
  auto found = std::find_if(queue->timers.begin(), queue->timers.end(),
                            [&](const Timer& timer) { return timer.hwnd == hWnd && timer.id == uIDEvent; });
  if (found == queue->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->timers.erase(found);
  return TRUE;
}
