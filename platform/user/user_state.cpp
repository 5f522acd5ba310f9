// The window core's state, the two roots of the tree, and the thread queues.
#include "user_state.h"

#include "platform/base/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/user/window_styles.h"
#include "window_removal.h"
#include "window_view_calls.h"

namespace platform::user::internal {
namespace {

// Ends a thread's queue when the thread ends: its windows are removed without
// messages (their procedures' thread is gone) and waiting senders get 0.
class QueueHolder {
 public:
  ~QueueHolder() {
    if (queue) EndThreadQueue(queue);
  }
  std::shared_ptr<MessageQueue> queue;
};

thread_local QueueHolder t_queue;

}  // namespace

State& State::Get() {
  // Never destroyed: threads may end (and take their queues down) after
  // static destructors have run.
  static State* state = new State;
  return *state;
}

State::State() {
  desktop_ = MakeRoot(u"#32769", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  message_root_ = MakeRoot(u"Message", WS_POPUP);
}

Window* State::MakeRoot(LPCWSTR class_name, DWORD style) {
  // A class of its own that is not registered: GetClassNameW names it.
  auto root_class = std::make_shared<WindowClass>();
  root_class->name = class_name;
  auto root = std::make_shared<Window>();
  root->window_class = std::move(root_class);
  root->style = style;
  root->life = Window::Life::kAlive;
  return Add(std::move(root));
}

Window* State::Find(HWND handle) const {
  auto found = windows_.find(reinterpret_cast<UINT_PTR>(handle));
  return found == windows_.end() ? nullptr : found->second.get();
}

Window* State::FindOrFail(HWND handle) const {
  Window* window = Find(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

Window* State::FindOwn(HWND handle) const {
  Window* window = Find(handle);
  return window && window->thread_id == CurrentThread() && window->queue ? window : nullptr;
}

Window* State::Add(std::shared_ptr<Window> window) {
  // Handles are even numbers above 0x10000, never reused: a stale handle
  // stays invalid, and no handle is a small number that means something else
  // (HWND_TOPMOST, HWND_MESSAGE) or a pointer into memory.
  window->handle = reinterpret_cast<HWND>(next_handle_);
  next_handle_ += 2;
  Window* added = window.get();
  windows_.emplace(reinterpret_cast<UINT_PTR>(added->handle), std::move(window));
  return added;
}

void State::Erase(HWND handle) { windows_.erase(reinterpret_cast<UINT_PTR>(handle)); }

DWORD CurrentThread() { return GetCurrentThreadId(); }

std::shared_ptr<MessageQueue> CurrentQueue() {
  if (t_queue.queue) return t_queue.queue;
  auto queue = std::make_shared<MessageQueue>(CurrentThread());
  State& state = State::Get();
  {
    std::lock_guard guard(state.lock);
    state.queues[queue->thread_id] = queue;
  }
  t_queue.queue = queue;
  return queue;
}

std::shared_ptr<MessageQueue> QueueOfThreadLocked(DWORD thread_id) {
  State& state = State::Get();
  auto found = state.queues.find(thread_id);
  if (found == state.queues.end()) return nullptr;
  auto queue = found->second.lock();
  return queue && queue->alive ? queue : nullptr;
}

bool IsTopLevel(const Window& window) { return window.parent && window.parent == State::Get().desktop(); }

bool IsMessageOnly(const Window& window) {
  const Window* root = State::Get().message_root();
  for (const Window* up = window.parent; up; up = up->parent) {
    if (up == root) return true;
  }
  return false;
}

bool IsDescendant(const Window& ancestor, const Window& window) {
  for (const Window* up = window.parent; up; up = up->parent) {
    if (up == &ancestor) return true;
  }
  return false;
}

Window* TopLevelOf(Window* window) {
  State& state = State::Get();
  while (window && window->parent && window->parent != state.desktop() && window->parent != state.message_root()) {
    window = window->parent;
  }
  return window;
}

bool IsVisibleLocked(const Window& window) {
  State& state = State::Get();
  for (const Window* up = &window; up; up = up->parent) {
    if (up == state.message_root()) return false;
    if (!(up->style & WS_VISIBLE)) return false;
    if (up == state.desktop()) return true;
  }
  return false;
}

}  // namespace platform::user::internal
