// The window's longs and extra bytes: GetWindowLongPtrW, SetWindowLongPtrW
// and their 32-bit forms.
#include <cstring>

#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/window.h"
#include "window_view_calls.h"

using namespace platform::user::internal;

namespace {

// Reads `size` bytes (4 or 8) of a window's extra bytes at `offset`.
bool ReadExtra(const Window& window, int offset, std::size_t size, LONG_PTR* value) {
  if (offset < 0 || static_cast<std::size_t>(offset) + size > window.extra.size()) return false;
  if (size == sizeof(LONG_PTR)) {
    std::memcpy(value, window.extra.data() + offset, size);
  } else {
    LONG small = 0;
    std::memcpy(&small, window.extra.data() + offset, size);
    *value = small;
  }
  return true;
}

bool WriteExtra(Window& window, int offset, std::size_t size, LONG_PTR value) {
  if (offset < 0 || static_cast<std::size_t>(offset) + size > window.extra.size()) return false;
  if (size == sizeof(LONG_PTR)) {
    std::memcpy(window.extra.data() + offset, &value, size);
  } else {
    LONG small = static_cast<LONG>(value);
    std::memcpy(window.extra.data() + offset, &small, size);
  }
  return true;
}

// Reads a long; `size` is 4 or 8 for the extra bytes. Sets the last error
// and answers nullopt on failure.
std::optional<LONG_PTR> ReadLong(HWND hwnd, int index, std::size_t size) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hwnd);
  if (!window) return std::nullopt;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) && window->parent ? window->parent->handle
                                                                                   : window->owner);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(window->ex_style);
    case GWLP_USERDATA:
      return window->user_data;
    default:
      break;
  }
  LONG_PTR value = 0;
  if (!ReadExtra(*window, index, size, &value)) {
    SetLastError(ERROR_INVALID_INDEX);
    return std::nullopt;
  }
  return value;
}

// WM_STYLECHANGING, the change, WM_STYLECHANGED.
std::optional<LONG_PTR> ChangeStyle(HWND hwnd, int index, DWORD requested) {
  auto old = ReadLong(hwnd, index, 0);
  if (!old) return std::nullopt;
  STYLESTRUCT change{static_cast<DWORD>(*old), requested};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(static_cast<LONG_PTR>(index)), reinterpret_cast<LPARAM>(&change));
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hwnd);
    if (!window) return std::nullopt;
    (index == GWL_STYLE ? window->style : window->ex_style) = change.styleNew;
  }
  NotifyChanged(hwnd, platform::user::kWindowStyle);
  Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(static_cast<LONG_PTR>(index)), reinterpret_cast<LPARAM>(&change));
  return *old;
}

std::optional<LONG_PTR> WriteLong(HWND hwnd, int index, std::size_t size, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return ChangeStyle(hwnd, index, static_cast<DWORD>(value));
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hwnd);
  if (!window) return std::nullopt;
  if (!window->queue) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc);
      window->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(window->owner);
      window->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = window->id;
      window->id = value;
      return old;
    case GWLP_USERDATA:
      old = window->user_data;
      window->user_data = value;
      return old;
    case GWLP_HINSTANCE:
      break;
    default:
      if (ReadExtra(*window, index, size, &old) && WriteExtra(*window, index, size, value)) return old;
      break;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return std::nullopt;
}

// The 32-bit forms reach the 32-bit values only.
bool IsPointerIndex(int index) { return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT; }

}  // namespace

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return ReadLong(hWnd, nIndex, sizeof(LONG_PTR)).value_or(0);
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return WriteLong(hWnd, nIndex, sizeof(LONG_PTR), dwNewLong).value_or(0);
}

extern "C" LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  if (IsPointerIndex(nIndex)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return static_cast<LONG>(ReadLong(hWnd, nIndex, sizeof(LONG)).value_or(0));
}

extern "C" LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  if (IsPointerIndex(nIndex)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // A 32-bit style keeps its bits; USERDATA and ID keep the sign.
  LONG_PTR value = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                                                                   : static_cast<LONG_PTR>(dwNewLong);
  return static_cast<LONG>(WriteLong(hWnd, nIndex, sizeof(LONG), value).value_or(0));
}
