// CreateWindowExW: a new window and the messages of its creation.
#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "platform/user/window_view.h"
#include "dialog_state.h"
#include "message_delivery.h"
#include "window_class_lookup.h"
#include "window_frame.h"
#include "window_removal.h"
#include "window_view_calls.h"
#include "window_zorder.h"

using namespace platform::user::internal;

namespace {

// Where a new window goes in the tree and who owns it; sets the last error
// and answers false when the parent will not do. Lock held.
bool PlaceInTree(HWND parent, DWORD style, Window** parent_window, HWND* owner) {
  State& state = State::Get();
  *owner = nullptr;
  if (parent == HWND_MESSAGE) {
    *parent_window = state.message_root();
    return true;
  }
  if (style & WS_CHILD) {
    if (!parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return false;
    }
    *parent_window = state.Find(parent);
  } else {
    *parent_window = state.desktop();
    if (parent) {
      Window* given = state.FindOrFail(parent);
      if (!given) return false;
      // The owner is always a top-level window.
      Window* top = TopLevelOf(given);
      if (top != state.desktop()) *owner = top->handle;
    }
  }
  if (!*parent_window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

// Fills in CW_USEDEFAULT: a top-level overlapped window at 0,0 with three
// quarters of the work area; 0 for every other window.
void ResolveDefaults(CREATESTRUCTW& create, bool overlapped, const platform::user::Display& display) {
  if (create.x == CW_USEDEFAULT) {
    create.x = 0;
    create.y = 0;
  }
  if (create.cx == CW_USEDEFAULT) {
    if (overlapped) {
      create.cx = (display.work_area.right - display.work_area.left) * 3 / 4;
      create.cy = (display.work_area.bottom - display.work_area.top) * 3 / 4;
    } else {
      create.cx = 0;
      create.cy = 0;
    }
  }
  create.cx = std::max(create.cx, 0);
  create.cy = std::max(create.cy, 0);
}

// Takes out a window whose WM_NCCREATE refused it.
void Discard(HWND handle) {
  State& state = State::Get();
  std::vector<HWND> removed;
  {
    std::lock_guard guard(state.lock);
    if (Window* window = state.Find(handle)) removed = EraseWindowLocked(window);
  }
  for (HWND gone : removed) NotifyDestroyed(gone);
}

}  // namespace

extern "C" HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
  // The system's classes exist before the first window is looked for.
  EnsureSystemClasses();
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  // The view is asked before the lock is taken.
  const platform::user::Display display = CurrentDisplay();
  CREATESTRUCTW create{lpParam, hInstance, hMenu,  hWndParent, nHeight,   nWidth,
                       Y,       X,         static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
  HWND handle = nullptr;
  {
    std::lock_guard guard(state.lock);
    std::shared_ptr<WindowClass> window_class = FindClassLocked(lpClassName, hInstance);
    if (!window_class) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Window* parent = nullptr;
    HWND owner = nullptr;
    if (!PlaceInTree(hWndParent, dwStyle, &parent, &owner)) return nullptr;
    const bool overlapped = !(dwStyle & (WS_CHILD | WS_POPUP));
    ResolveDefaults(create, overlapped && parent == state.desktop(), display);

    auto window = std::make_shared<Window>();
    window->window_class = window_class;
    window->queue = queue;
    window->thread_id = queue->thread_id;
    window->proc = window_class->proc;
    window->instance = hInstance;
    // Shown only once created; an overlapped window always has a caption.
    window->style = dwStyle & ~WS_VISIBLE;
    if (overlapped) window->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    window->ex_style = dwExStyle;
    window->id = reinterpret_cast<LONG_PTR>(hMenu);
    window->extra.assign(static_cast<std::size_t>(window_class->window_extra), 0);
    window->owner = owner;
    window->rect = RECT{create.x, create.y, create.x + create.cx, create.y + create.cy};
    window->client = RECT{0, 0, create.cx, create.cy};
    window->normal = window->rect;
    ++window_class->windows;
    Window* added = state.Add(std::move(window));
    LinkNewWindowLocked(parent, added);
    handle = added->handle;
  }

  if (!CallProcedure(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    CallProcedure(handle, WM_NCDESTROY, 0, 0);
    Discard(handle);
    return nullptr;
  }
  UpdateClientArea(handle);
  if (CallProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }

  RECT client{};
  POINT origin{};
  {
    std::lock_guard guard(state.lock);
    Window* window = state.Find(handle);
    if (!window || window->life != Window::Life::kCreating) return nullptr;  // destroyed while being made
    window->life = Window::Life::kAlive;
    window->announced = true;
    client = window->client;
    origin = POINT{window->rect.left + client.left, window->rect.top + client.top};
  }
  NotifyCreated(handle);
  CallProcedure(handle, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
  CallProcedure(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if (dwStyle & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}
