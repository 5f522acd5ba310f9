// Taking windows out of the model.
#include "window_removal.h"

#include <algorithm>

#include "device_context.h"
#include "window_view_calls.h"

namespace platform::user::internal {
namespace {

template <typename Container, typename Predicate>
void EraseIf(Container& container, Predicate predicate) {
  container.erase(std::remove_if(container.begin(), container.end(), predicate), container.end());
}

}  // namespace

void CompleteSentLocked(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done = true;
  if (sent.sender) sent.sender->wake.notify_all();
}

void SilenceWindowLocked(const Window& window) {
  const auto& queue = window.queue;
  if (!queue) return;
  const HWND handle = window.handle;
  EraseIf(queue->timers, [handle](const Timer& timer) { return timer.hwnd == handle; });
  EraseIf(queue->posted, [handle](const MSG& message) { return message.hwnd == handle; });
  for (auto& sent : queue->incoming) {
    if (sent->hwnd == handle && !sent->call) CompleteSentLocked(*sent, 0);
  }
  EraseIf(queue->incoming, [](const std::shared_ptr<SentMessage>& sent) { return sent->done; });
}

std::vector<HWND> EraseWindowLocked(Window* window) {
  State& state = State::Get();
  std::vector<HWND> removed;
  while (!window->children.empty()) {
    std::vector<HWND> below = EraseWindowLocked(window->children.back());
    removed.insert(removed.end(), below.begin(), below.end());
  }
  const HWND handle = window->handle;

  if (window->parent) EraseIf(window->parent->children, [window](Window* child) { return child == window; });
  SilenceWindowLocked(*window);
  if (const auto& queue = window->queue) {
    if (queue->active == handle) queue->active = nullptr;
    if (queue->focus == handle) queue->focus = nullptr;
  }
  if (state.foreground == handle) state.foreground = nullptr;
  if (window->window_class) --window->window_class->windows;
  // Windows it owned outlive it only when destroyed without messages (their
  // thread ended, or another thread's): they keep no stale owner.
  for (Window* top : state.desktop()->children) {
    if (top->owner == handle) top->owner = nullptr;
  }
  if (window->announced) removed.push_back(handle);
  ForgetWindowSurface(handle);
  state.Erase(handle);
  return removed;
}

void EndThreadQueue(const std::shared_ptr<MessageQueue>& queue) {
  State& state = State::Get();
  std::vector<HWND> removed;
  {
    std::lock_guard guard(state.lock);
    queue->alive = false;
    state.queues.erase(queue->thread_id);
    for (auto& sent : queue->incoming) CompleteSentLocked(*sent, 0);
    queue->incoming.clear();
    // Top-down: a window's subtree goes with it, whoever owns its children.
    std::vector<HWND> own;
    std::function<void(Window*)> collect = [&](Window* window) {
      for (Window* child : window->children) {
        if (child->thread_id == queue->thread_id) own.push_back(child->handle);
        collect(child);
      }
    };
    collect(state.desktop());
    collect(state.message_root());
    for (HWND handle : own) {
      if (Window* window = state.Find(handle)) {
        std::vector<HWND> gone = EraseWindowLocked(window);
        removed.insert(removed.end(), gone.begin(), gone.end());
      }
    }
    EraseIf(state.attached_inputs, [&](const std::pair<DWORD, DWORD>& pair) {
      return pair.first == queue->thread_id || pair.second == queue->thread_id;
    });
  }
  for (HWND handle : removed) NotifyDestroyed(handle);
}

}  // namespace platform::user::internal
