// Activation, keyboard focus and the foreground window.
#include "platform/user/window_focus.h"

#include <algorithm>

#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "window_activation.h"
#include "window_view_calls.h"

using namespace platform::user::internal;
using platform::user::kWindowActivation;
using platform::user::kWindowFocus;

namespace {

bool IsMinimizedLocked(HWND handle) {
  Window* window = State::Get().Find(handle);
  return window && (window->style & WS_MINIMIZE);
}

// Moves the calling thread's focus from `old_focus` to `new_focus` with
// WM_KILLFOCUS and WM_SETFOCUS.
void ChangeFocus(MessageQueue& queue, HWND old_focus, HWND new_focus) {
  State& state = State::Get();
  if (old_focus) Send(old_focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(new_focus), 0);
  {
    std::lock_guard guard(state.lock);
    queue.focus = state.Find(new_focus) ? new_focus : nullptr;
  }
  if (old_focus) NotifyChanged(old_focus, kWindowFocus);
  if (new_focus) {
    NotifyChanged(new_focus, kWindowFocus);
    Send(new_focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(old_focus), 0);
  }
}

// Moves the calling thread's activation from `old_active` to `new_active`.
void ChangeActive(MessageQueue& queue, HWND old_active, HWND new_active) {
  State& state = State::Get();
  bool old_minimized = false;
  bool new_minimized = false;
  {
    std::lock_guard guard(state.lock);
    old_minimized = IsMinimizedLocked(old_active);
  }
  if (old_active) {
    Send(old_active, WM_NCACTIVATE, FALSE, 0);
    Send(old_active, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old_minimized),
         reinterpret_cast<LPARAM>(new_active));
  }
  {
    std::lock_guard guard(state.lock);
    if (!state.Find(new_active)) new_active = nullptr;
    queue.active = new_active;
    if (new_active) {
      state.foreground = new_active;
    } else if (Window* foreground = state.Find(state.foreground);
               foreground && foreground->thread_id == queue.thread_id) {
      state.foreground = nullptr;
    }
    new_minimized = IsMinimizedLocked(new_active);
  }
  if (old_active) NotifyChanged(old_active, kWindowActivation);
  if (new_active) {
    NotifyChanged(new_active, kWindowActivation);
    Send(new_active, WM_NCACTIVATE, TRUE, 0);
    Send(new_active, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, new_minimized), reinterpret_cast<LPARAM>(old_active));
  }
  // A focus the new active window did not take leaves the old one.
  HWND focus = nullptr;
  {
    std::lock_guard guard(state.lock);
    focus = queue.focus;
    Window* focused = state.Find(focus);
    Window* active = state.Find(queue.active);
    if (!focused || (active && (focused == active || IsDescendant(*active, *focused)))) focus = nullptr;
  }
  if (focus) ChangeFocus(queue, focus, nullptr);
}

}  // namespace

namespace platform::user::internal {

namespace {

// Moves the calling thread's focus out of `hwnd` when it lies there: to the
// parent of a child with `to_parent`, else to no window.
void TakeFocusFrom(HWND hwnd, bool to_parent) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  HWND focus = nullptr;
  HWND parent = nullptr;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    Window* focused = state.Find(queue->focus);
    if (!window || !focused || !(focused == window || IsDescendant(*window, *focused))) return;
    focus = queue->focus;
    if (to_parent && (window->style & WS_CHILD) && window->parent && window->parent->queue) {
      parent = window->parent->handle;
    }
  }
  if (parent) {
    SetFocus(parent);
  } else {
    ChangeFocus(*queue, focus, nullptr);
  }
}

}  // namespace

void MoveFocusOutOf(HWND hwnd) { TakeFocusFrom(hwnd, true); }

void DropFocusFrom(HWND hwnd) { TakeFocusFrom(hwnd, false); }

void ActivateAfter(HWND hwnd) {
  State& state = State::Get();
  HWND next = nullptr;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hwnd);
    Window* owner = window ? state.Find(window->owner) : nullptr;
    if (owner && owner->thread_id == CurrentThread() && IsVisibleLocked(*owner) &&
        !(owner->style & (WS_DISABLED | WS_MINIMIZE))) {
      next = owner->handle;
    }
  }
  SetActiveWindow(next);
}

}  // namespace platform::user::internal

extern "C" HWND WINAPI SetActiveWindow(HWND hWnd) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  HWND target = nullptr;
  HWND old_active = nullptr;
  {
    std::lock_guard guard(state.lock);
    if (hWnd) {
      Window* window = state.FindOrFail(hWnd);
      if (!window) return nullptr;
      if (!window->queue || window->thread_id != queue->thread_id) return nullptr;
      Window* top = TopLevelOf(window);
      if (IsMessageOnly(*top)) return nullptr;
      target = top->handle;
    }
    old_active = queue->active;
  }
  if (old_active != target) ChangeActive(*queue, old_active, target);
  return old_active;
}

extern "C" HWND WINAPI GetActiveWindow() {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  std::lock_guard guard(State::Get().lock);
  return queue->active;
}

extern "C" HWND WINAPI SetFocus(HWND hWnd) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  HWND before = nullptr;
  HWND top = nullptr;
  bool top_active = false;
  {
    std::lock_guard guard(state.lock);
    before = queue->focus;
    if (hWnd) {
      Window* window = state.FindOrFail(hWnd);
      if (!window) return nullptr;
      if (!window->queue || window->thread_id != queue->thread_id) return nullptr;
      top = TopLevelOf(window)->handle;
      top_active = queue->active == top;
    }
  }
  if (hWnd && !top_active) SetActiveWindow(top);
  HWND current = nullptr;
  {
    std::lock_guard guard(state.lock);
    if (hWnd && !state.Find(hWnd)) return nullptr;
    current = queue->focus;
  }
  if (current != hWnd) ChangeFocus(*queue, current, hWnd);
  return before;
}

extern "C" HWND WINAPI GetFocus() {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  std::lock_guard guard(State::Get().lock);
  return queue->focus;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  State& state = State::Get();
  HWND top = nullptr;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(hWnd);
    if (!window || !window->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    Window* top_window = TopLevelOf(window);
    if (IsMessageOnly(*top_window)) return FALSE;
    top = top_window->handle;
    state.foreground = top;
    if (top_window->thread_id != CurrentThread()) {
      // Activation happens on the window's own thread.
      PostCallLocked(*top_window->queue, [top] {
        SetActiveWindow(top);
        return LRESULT{0};
      });
      return TRUE;
    }
  }
  SetActiveWindow(top);
  return TRUE;
}

extern "C" HWND WINAPI GetForegroundWindow() {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  return state.Find(state.foreground) ? state.foreground : nullptr;
}

extern "C" BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  if (idAttach == idAttachTo || !QueueOfThreadLocked(idAttach) || !QueueOfThreadLocked(idAttachTo)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& pairs = state.attached_inputs;
  auto same = [&](const std::pair<DWORD, DWORD>& pair) {
    return (pair.first == idAttach && pair.second == idAttachTo) || (pair.first == idAttachTo && pair.second == idAttach);
  };
  auto found = std::find_if(pairs.begin(), pairs.end(), same);
  if (fAttach) {
    if (found == pairs.end()) pairs.emplace_back(idAttach, idAttachTo);
    return TRUE;
  }
  if (found == pairs.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pairs.erase(found);
  return TRUE;
}
