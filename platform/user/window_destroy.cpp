// DestroyWindow: a window, the windows it owns and the windows inside it,
// with the messages of their destruction in Windows' order.
#include <functional>

#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "window_activation.h"
#include "window_removal.h"
#include "window_view_calls.h"

using namespace platform::user::internal;

namespace {

std::vector<HWND> ChildrenOf(HWND handle) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  std::vector<HWND> children;
  if (Window* window = state.Find(handle)) {
    for (Window* child : window->children) children.push_back(child->handle);
  }
  return children;
}

// WM_DESTROY top down: the window, then each child with its own children.
void SendDestroy(HWND handle) {
  Send(handle, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(handle)) SendDestroy(child);
}

// Stops the timers of a window and of everything inside it, drops their
// posted messages and answers their waiting senders, before WM_NCDESTROY.
void Silence(Window* window) {
  for (Window* child : window->children) Silence(child);
  SilenceWindowLocked(*window);
}

// WM_NCDESTROY bottom up; each window leaves the model after its own.
void SendNcDestroyAndErase(HWND handle) {
  for (HWND child : ChildrenOf(handle)) SendNcDestroyAndErase(child);
  Send(handle, WM_NCDESTROY, 0, 0);
  State& state = State::Get();
  std::vector<HWND> removed;
  {
    std::lock_guard guard(state.lock);
    if (Window* window = state.Find(handle)) removed = EraseWindowLocked(window);
  }
  for (HWND gone : removed) NotifyDestroyed(gone);
}

void MarkDestroying(Window* window) {
  window->life = Window::Life::kDestroying;
  for (Window* child : window->children) MarkDestroying(child);
}

}  // namespace

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
  State& state = State::Get();
  std::vector<HWND> owned;
  bool visible = false;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hWnd);
    if (!window) return FALSE;
    if (!window->queue || window->thread_id != CurrentThread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->life == Window::Life::kDestroying) return TRUE;
    MarkDestroying(window);
    for (Window* top : state.desktop()->children) {
      if (top->owner == hWnd && top->thread_id == window->thread_id) owned.push_back(top->handle);
    }
    visible = IsVisibleLocked(*window);
  }

  // 1. What it owns goes first, each whole.
  for (HWND window : owned) DestroyWindow(window);
  // 2. Out of sight, out of focus, out of activation.
  if (visible) {
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  MoveFocusOutOf(hWnd);
  if (GetActiveWindow() == hWnd) ActivateAfter(hWnd);
  // 3. to 5.
  SendDestroy(hWnd);
  {
    std::lock_guard guard(state.lock);
    if (Window* window = state.Find(hWnd)) Silence(window);
  }
  SendNcDestroyAndErase(hWnd);
  return TRUE;
}
