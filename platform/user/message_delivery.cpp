// Delivering messages to window procedures, across threads included.
#include "message_delivery.h"

#include <exception>

#include "platform/base/last_error.h"
#include "window_removal.h"

namespace platform::user::internal {
namespace {

// Puts a sent message (or call) to `target` and waits in the calling thread
// until it is answered, taking the messages other threads send here
// meanwhile, so that a target that sends back is answered. Lock held.
LRESULT SendAndWaitLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<MessageQueue>& self,
                          MessageQueue& target, std::shared_ptr<SentMessage> sent) {
  sent->sender = self;
  target.incoming.push_back(sent);
  target.wake.notify_all();
  while (!sent->done) {
    if (DeliverIncoming(lock, *self)) continue;
    if (!sent->done) self->wake.wait(lock);
  }
  return sent->result;
}

}  // namespace

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = nullptr;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.FindOwn(hwnd);
    if (!window) return 0;
    proc = window->proc;
  }
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  State& state = State::Get();
  std::shared_ptr<MessageQueue> target;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window) return std::nullopt;
    if (!window->queue) return 0;  // the roots answer every message with 0
    if (window->thread_id != CurrentThread()) target = window->queue;
  }
  if (!target) return CallProcedure(hwnd, message, wparam, lparam);

  std::shared_ptr<MessageQueue> self = CurrentQueue();
  std::unique_lock lock(state.lock);
  if (!target->alive || !state.Find(hwnd)) return 0;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wparam = wparam;
  sent->lparam = lparam;
  return SendAndWaitLocked(lock, self, *target, std::move(sent));
}

std::optional<LRESULT> RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& call) {
  State& state = State::Get();
  std::shared_ptr<MessageQueue> target;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    if (!window || !window->queue) return std::nullopt;
    if (window->thread_id != CurrentThread()) target = window->queue;
  }
  if (!target) return call();

  std::shared_ptr<MessageQueue> self = CurrentQueue();
  std::unique_lock lock(state.lock);
  if (!target->alive) return std::nullopt;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->call = call;
  LRESULT result = SendAndWaitLocked(lock, self, *target, sent);
  if (sent->call_error != ERROR_SUCCESS) SetLastError(sent->call_error);
  return result;
}

void PostCallLocked(MessageQueue& queue, std::function<LRESULT()> call) {
  auto sent = std::make_shared<SentMessage>();
  sent->call = std::move(call);
  queue.incoming.push_back(std::move(sent));
  queue.wake.notify_all();
}

bool DeliverIncoming(std::unique_lock<std::mutex>& lock, MessageQueue& queue) {
  bool delivered = false;
  while (!queue.incoming.empty()) {
    std::shared_ptr<SentMessage> sent = queue.incoming.front();
    queue.incoming.pop_front();
    lock.unlock();
    LRESULT result = 0;
    try {
      if (sent->call) {
        // A call's last error belongs to the thread that asked for it; this
        // thread's own is kept.
        DWORD own_error = GetLastError();
        SetLastError(ERROR_SUCCESS);
        result = sent->call();
        sent->call_error = GetLastError();
        SetLastError(own_error);
      } else {
        result = CallProcedure(sent->hwnd, sent->message, sent->wparam, sent->lparam);
      }
    } catch (...) {
      // The sender must not wait for ever on a procedure that threw; the
      // exception goes on on this thread, as it would for a direct call.
      lock.lock();
      CompleteSentLocked(*sent, 0);
      throw;
    }
    lock.lock();
    CompleteSentLocked(*sent, result);
    delivered = true;
  }
  return delivered;
}

}  // namespace platform::user::internal
