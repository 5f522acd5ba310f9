// Questions about the window tree: parents, owners, siblings, children and
// control IDs.
#include <unistd.h>

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "user_state.h"

using namespace platform::user::internal;

namespace {

HWND SiblingAt(const std::vector<Window*>& siblings, std::ptrdiff_t index) {
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size())) return nullptr;
  return siblings[static_cast<std::size_t>(index)]->handle;
}

}  // namespace

extern "C" BOOL WINAPI IsWindow(HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  return state.Find(hWnd) != nullptr;
}

extern "C" HWND WINAPI GetDesktopWindow() { return State::Get().desktop()->handle; }

extern "C" HWND WINAPI GetParent(HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return nullptr;
  // The roots are nobody's parent here.
  if (window->style & WS_CHILD) return window->parent && window->parent->queue ? window->parent->handle : nullptr;
  if (window->style & WS_POPUP) return state.Find(window->owner) ? window->owner : nullptr;
  return nullptr;
}

extern "C" HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hwnd);
  if (!window || window == state.desktop()) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return HandleOf(window->parent);
    case GA_ROOT:
      return TopLevelOf(window)->handle;
    case GA_ROOTOWNER: {
      // GetParent's answers walked up from the root: the owners of popups.
      Window* root = TopLevelOf(window);
      for (int depth = 0; depth < 64 && (root->style & WS_POPUP); ++depth) {
        Window* owner = state.Find(root->owner);
        if (!owner) break;
        root = owner;
      }
      return root->handle;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

extern "C" HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return nullptr;
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front()->handle;
  if (uCmd == GW_OWNER) return state.Find(window->owner) ? window->owner : nullptr;
  if (uCmd == GW_ENABLEDPOPUP) {
    for (Window* top : state.desktop()->children) {
      if (top->owner == hWnd && !(top->style & WS_DISABLED) && IsVisibleLocked(*top)) return top->handle;
    }
    return !(window->style & WS_DISABLED) && IsVisibleLocked(*window) ? hWnd : nullptr;
  }
  if (uCmd > GW_ENABLEDPOPUP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!window->parent) return nullptr;
  const auto& siblings = window->parent->children;
  auto index = std::find(siblings.begin(), siblings.end(), window) - siblings.begin();
  switch (uCmd) {
    case GW_HWNDFIRST:
      return SiblingAt(siblings, 0);
    case GW_HWNDLAST:
      return SiblingAt(siblings, static_cast<std::ptrdiff_t>(siblings.size()) - 1);
    case GW_HWNDNEXT:
      return SiblingAt(siblings, index + 1);
    default:  // GW_HWNDPREV
      return SiblingAt(siblings, index - 1);
  }
}

extern "C" BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* parent = state.Find(hWndParent);
  Window* window = state.Find(hWnd);
  if (!parent || !window) return FALSE;
  // Only child windows lie inside another window.
  for (Window* up = window; up && (up->style & WS_CHILD); up = up->parent) {
    if (up->parent == parent) return TRUE;
  }
  return FALSE;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hWnd) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  return window ? static_cast<int>(window->id) : 0;
}

extern "C" HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* dialog = state.FindOrFail(hDlg);
  if (!dialog) return nullptr;
  for (Window* child : dialog->children) {
    if (static_cast<int>(child->id) == nIDDlgItem) return child->handle;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return 0;
  if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(::getpid());
  return window->thread_id;
}
