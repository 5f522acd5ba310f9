// Z order among siblings.
#include "window_zorder.h"

#include <algorithm>

#include "platform/user/window_geometry.h"
#include "platform/user/window_styles.h"

namespace platform::user::internal {
namespace {

bool IsTopmost(const Window* window) { return (window->ex_style & WS_EX_TOPMOST) != 0; }

// Where the top of a window's group lies among the desktop's children.
std::size_t TopOfGroup(const std::vector<Window*>& siblings, bool topmost) {
  if (topmost) return 0;
  return static_cast<std::size_t>(
      std::find_if(siblings.begin(), siblings.end(), [](const Window* w) { return !IsTopmost(w); }) -
      siblings.begin());
}

void Unlink(std::vector<Window*>& siblings, Window* window) {
  siblings.erase(std::find(siblings.begin(), siblings.end(), window));
}

// Owned top-level windows stay above their owner: each window that `owner`
// owns (and what they own) is moved right above it. The depth bounds a chain
// of owners that SetWindowLongPtrW(GWLP_HWNDPARENT) made into a circle.
void RaiseOwned(std::vector<Window*>& siblings, Window* owner, int depth = 0) {
  if (depth > 64) return;
  std::vector<Window*> owned;
  for (Window* sibling : siblings) {
    if (sibling->owner == owner->handle) owned.push_back(sibling);
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    Window* window = *it;
    Unlink(siblings, window);
    auto at = std::find(siblings.begin(), siblings.end(), owner);
    siblings.insert(at, window);
    RaiseOwned(siblings, window, depth + 1);
  }
}

}  // namespace

void LinkNewWindowLocked(Window* parent, Window* window) {
  window->parent = parent;
  auto& siblings = parent->children;
  if (parent != State::Get().desktop()) {
    siblings.push_back(window);
    return;
  }
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(TopOfGroup(siblings, IsTopmost(window))), window);
}

bool PlaceWindowLocked(Window* window, HWND after) {
  Window* parent = window->parent;
  if (!parent) return false;
  auto& siblings = parent->children;
  const bool top_level = parent == State::Get().desktop();
  Window* behind = nullptr;
  if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto found = std::find_if(siblings.begin(), siblings.end(), [after](const Window* w) { return w->handle == after; });
    if (found == siblings.end()) return false;
    behind = *found;
    if (behind == window) return true;
  }
  if (top_level && after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
  if (top_level && after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;

  Unlink(siblings, window);
  std::size_t at = 0;
  if (behind) {
    at = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), behind) - siblings.begin()) + 1;
  } else if (after == HWND_BOTTOM) {
    at = siblings.size();
  } else if (top_level) {
    at = TopOfGroup(siblings, IsTopmost(window));
  }
  if (top_level) {
    // A window never leaves its group by being placed behind a sibling.
    std::size_t group_top = TopOfGroup(siblings, true);
    std::size_t group_end = TopOfGroup(siblings, false);
    if (IsTopmost(window)) {
      at = std::clamp(at, group_top, group_end);
    } else {
      at = std::max(at, group_end);
    }
  }
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), window);
  if (top_level) RaiseOwned(siblings, window);
  return true;
}

}  // namespace platform::user::internal
