// Enumerating windows: top-level, inside a window, of a thread.
#include <functional>

#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "user_state.h"

using namespace platform::user::internal;

namespace {

// Calls back for each handle of a snapshot that still names a window; false
// when the callback stopped the walk.
BOOL Walk(const std::vector<HWND>& snapshot, WNDENUMPROC callback, LPARAM lParam) {
  for (HWND handle : snapshot) {
    if (!IsWindow(handle)) continue;
    if (!callback(handle, lParam)) return FALSE;
  }
  return TRUE;
}

// The top-level windows, optionally only those of one thread. Lock held.
std::vector<HWND> TopLevelSnapshot(std::function<bool(const Window&)> wanted) {
  std::vector<HWND> handles;
  for (const Window* window : State::Get().desktop()->children) {
    if (wanted(*window)) handles.push_back(window->handle);
  }
  return handles;
}

void CollectDescendants(const Window& window, std::vector<HWND>& handles) {
  for (const Window* child : window.children) {
    handles.push_back(child->handle);
    CollectDescendants(*child, handles);
  }
}

}  // namespace

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HWND> snapshot;
  {
    std::lock_guard guard(State::Get().lock);
    snapshot = TopLevelSnapshot([](const Window&) { return true; });
  }
  return Walk(snapshot, lpEnumFunc, lParam);
}

extern "C" BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!hWndParent) return EnumWindows(lpEnumFunc, lParam);
  if (!lpEnumFunc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HWND> snapshot;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* parent = state.FindOrFail(hWndParent);
    if (!parent) return FALSE;
    CollectDescendants(*parent, snapshot);
  }
  return Walk(snapshot, lpEnumFunc, lParam);
}

extern "C" BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  if (!lpfn) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HWND> snapshot;
  {
    std::lock_guard guard(State::Get().lock);
    snapshot = TopLevelSnapshot([dwThreadId](const Window& window) { return window.thread_id == dwThreadId; });
  }
  return Walk(snapshot, lpfn, lParam);
}
