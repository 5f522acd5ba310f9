// The view in force, and the calls that tell it what changed.
#include "platform/user/window_view.h"

#include <atomic>

#include "display_view_start.h"
#include "user_state.h"
#include "window_view_calls.h"

namespace platform::user {
namespace {

std::atomic<WindowView*> g_view{nullptr};

}  // namespace

void SetWindowView(WindowView* view) { g_view.store(view); }

namespace internal {

void NotifyCreated(HWND window) {
  if (WindowView* view = g_view.load()) view->WindowCreated(window);
}

void NotifyChanged(HWND window, unsigned changes) {
  // The display's view starts with the first window a person could see.
  if (changes & kWindowStyle) StartDisplayViewFor(window);
  WindowView* view = g_view.load();
  if (!view || !changes) return;
  {
    // A window being made is announced once it is made, with what it has then.
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* changed = state.Find(window);
    if (!changed || !changed->announced) return;
  }
  view->WindowChanged(window, changes);
}

void NotifyDestroyed(HWND window) {
  if (WindowView* view = g_view.load()) view->WindowDestroyed(window);
}

void NotifyIdle() {
  if (WindowView* view = g_view.load()) view->QueueIdle();
}

std::optional<SIZE> ViewDialogBaseUnits(std::u16string_view face, WORD point_size) {
  WindowView* view = g_view.load();
  return view ? view->DialogBaseUnits(face, point_size) : std::nullopt;
}

bool ViewInForce() { return g_view.load() != nullptr; }

Display CurrentDisplay() {
  WindowView* view = g_view.load();
  return view ? view->GetDisplay() : kHeadlessDisplay;
}

}  // namespace internal
}  // namespace platform::user
