// Taking messages out of the calling thread's queue.
#include "message_retrieval.h"

#include <algorithm>

#include "message_delivery.h"
#include "platform/kernel/clock.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_styles.h"
#include "timer_schedule.h"
#include "window_view_calls.h"

namespace platform::user::internal {
namespace {

bool PassesRange(const MessageFilter& filter, UINT message) {
  if (filter.first == 0 && filter.last == 0) return true;
  if (filter.first > filter.last) return true;
  return message >= filter.first && message <= filter.last;
}

// Whether a message of `hwnd` passes the filter's window. Lock held.
bool PassesWindow(const MessageFilter& filter, HWND hwnd) {
  if (!filter.hwnd) return true;
  if (filter.hwnd == kThreadMessagesOnly) return hwnd == nullptr;
  if (hwnd == filter.hwnd) return true;
  State& state = State::Get();
  const Window* parent = state.Find(filter.hwnd);
  const Window* window = state.Find(hwnd);
  return parent && window && IsDescendant(*parent, *window) && (window->style & WS_CHILD);
}

bool FilterWindowGone(const MessageFilter& filter) {
  return filter.hwnd && filter.hwnd != kThreadMessagesOnly && !State::Get().FindOwn(filter.hwnd);
}

MSG TimerMessage(const Timer& timer) {
  MSG message{};
  message.hwnd = timer.hwnd;
  message.message = WM_TIMER;
  message.wParam = timer.id;
  message.lParam = reinterpret_cast<LPARAM>(timer.proc);
  message.time = GetTickCount();
  return message;
}

// The due timer the filter lets through, earliest first. Lock held.
Timer* DueTimer(MessageQueue& queue, const MessageFilter& filter, std::chrono::nanoseconds now) {
  if (!PassesRange(filter, WM_TIMER)) return nullptr;
  Timer* found = nullptr;
  for (Timer& timer : queue.timers) {
    if (timer.due > now || !PassesWindow(filter, timer.hwnd)) continue;
    if (!found || timer.due < found->due) found = &timer;
  }
  return found;
}

// The time the next timer the filter lets through comes due, if any.
std::optional<std::chrono::nanoseconds> NextDue(const MessageQueue& queue, const MessageFilter& filter) {
  if (!PassesRange(filter, WM_TIMER)) return std::nullopt;
  std::optional<std::chrono::nanoseconds> next;
  for (const Timer& timer : queue.timers) {
    if (!PassesWindow(filter, timer.hwnd)) continue;
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

}  // namespace

Retrieval RetrieveMessage(const MessageFilter& filter, bool remove, bool wait, MSG* message) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  std::unique_lock lock(state.lock);
  bool told_idle = false;
  for (;;) {
    DeliverIncoming(lock, *queue);
    if (FilterWindowGone(filter)) return Retrieval::kInvalidWindow;
    const auto now = TimerClockNow();
    queue->arrived = false;
    queue->last_look = now;

    // Posted messages, in the order they came.
    auto posted = std::find_if(queue->posted.begin(), queue->posted.end(), [&](const MSG& candidate) {
      return PassesRange(filter, candidate.message) && PassesWindow(filter, candidate.hwnd);
    });
    if (posted != queue->posted.end()) {
      *message = *posted;
      if (remove) queue->posted.erase(posted);
      return Retrieval::kMessage;
    }

    // The quit request passes every filter, once no posted message does.
    if (queue->quit_pending) {
      *message = MSG{};
      message->message = WM_QUIT;
      message->wParam = static_cast<WPARAM>(queue->quit_code);
      message->time = GetTickCount();
      if (remove) queue->quit_pending = false;
      return Retrieval::kMessage;
    }

    // Paint requests, once no posted message waits; each stays until its
    // window is validated.
    for (auto pending = queue->paint_pending.begin(); pending != queue->paint_pending.end();) {
      const Window* window = state.Find(*pending);
      if (!window || !window->needs_paint) {
        pending = queue->paint_pending.erase(pending);
        continue;
      }
      if (PassesRange(filter, WM_PAINT) && PassesWindow(filter, *pending)) {
        *message = MSG{};
        message->hwnd = *pending;
        message->message = WM_PAINT;
        message->time = GetTickCount();
        return Retrieval::kMessage;
      }
      ++pending;
    }

    // Timers last, when nothing else waits.
    if (Timer* timer = DueTimer(*queue, filter, now)) {
      *message = TimerMessage(*timer);
      if (remove) RescheduleTimer(*timer, now);
      return Retrieval::kMessage;
    }

    if (!wait) return Retrieval::kNone;
    // The view reads this thread's windows once all it had is handled; what
    // that reading sends or posts is looked at again before the wait.
    if (!told_idle) {
      told_idle = true;
      lock.unlock();
      NotifyIdle();
      lock.lock();
      continue;
    }
    told_idle = false;
    WaitUntil(lock, *queue, NextDue(*queue, filter));
  }
}

void WaitForMessage() {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  std::unique_lock lock(state.lock);
  for (;;) {
    if (DeliverIncoming(lock, *queue) || queue->arrived) return;
    // A timer counts when it came due after the thread last looked.
    const auto now = TimerClockNow();
    std::optional<std::chrono::nanoseconds> next;
    for (const Timer& timer : queue->timers) {
      if (timer.due <= queue->last_look) continue;
      if (timer.due <= now) return;
      if (!next || timer.due < *next) next = timer.due;
    }
    WaitUntil(lock, *queue, next);
  }
}

}  // namespace platform::user::internal
