// Window classes: registration, lookup and removal.
#include "platform/user/window_class.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/module.h"
#include "window_class_lookup.h"

namespace platform::user::internal {

HINSTANCE ClassModule(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name_or_atom, HINSTANCE instance) {
  if (!name_or_atom) return nullptr;
  State& state = State::Get();
  auto matches = [&](const std::shared_ptr<WindowClass>& window_class) {
    if (IS_INTRESOURCE(name_or_atom)) return window_class->atom == LOWORD(reinterpret_cast<ULONG_PTR>(name_or_atom));
    return EqualsIgnoreCase(window_class->name, WideView(name_or_atom));
  };
  HINSTANCE module = ClassModule(instance);
  for (const auto& window_class : state.classes) {
    if (!(window_class->style & CS_GLOBALCLASS) && window_class->instance == module && matches(window_class)) {
      return window_class;
    }
  }
  for (const auto& window_class : state.classes) {
    if ((window_class->style & CS_GLOBALCLASS) && matches(window_class)) return window_class;
  }
  return nullptr;
}

}  // namespace platform::user::internal

using namespace platform::user::internal;

namespace {

// A record with the class name's own copy, for GetClassInfo(Ex).
WNDCLASSEXW RecordOf(const WindowClass& window_class) {
  WNDCLASSEXW record{};
  record.cbSize = sizeof(record);
  record.style = window_class.style;
  record.lpfnWndProc = window_class.proc;
  record.cbClsExtra = window_class.class_extra;
  record.cbWndExtra = window_class.window_extra;
  record.hInstance = window_class.instance;
  record.hIcon = window_class.icon;
  record.hCursor = window_class.cursor;
  record.hbrBackground = window_class.background;
  record.lpszMenuName = window_class.menu_name;
  record.lpszClassName = window_class.name.c_str();
  record.hIconSm = window_class.small_icon;
  return record;
}

}  // namespace

extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || !lpwcx->lpfnWndProc || !lpwcx->lpszClassName ||
      IS_INTRESOURCE(lpwcx->lpszClassName) || !*lpwcx->lpszClassName || lpwcx->cbClsExtra < 0 ||
      lpwcx->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto window_class = std::make_shared<WindowClass>();
  window_class->name = platform::WideView(lpwcx->lpszClassName);
  window_class->instance = ClassModule(lpwcx->hInstance);
  window_class->style = lpwcx->style;
  window_class->proc = lpwcx->lpfnWndProc;
  window_class->class_extra = lpwcx->cbClsExtra;
  window_class->window_extra = lpwcx->cbWndExtra;
  window_class->icon = lpwcx->hIcon;
  window_class->small_icon = lpwcx->hIconSm;
  window_class->cursor = lpwcx->hCursor;
  window_class->background = lpwcx->hbrBackground;
  window_class->menu_name = lpwcx->lpszMenuName;

  State& state = State::Get();
  std::lock_guard guard(state.lock);
  const bool global = (lpwcx->style & CS_GLOBALCLASS) != 0;
  for (const auto& existing : state.classes) {
    bool same_scope = global ? (existing->style & CS_GLOBALCLASS) != 0
                             : !(existing->style & CS_GLOBALCLASS) && existing->instance == window_class->instance;
    if (same_scope && platform::EqualsIgnoreCase(existing->name, window_class->name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  window_class->atom = state.atoms.Add(window_class->name);
  if (!window_class->atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  state.classes.push_back(window_class);
  return window_class->atom;
}

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW extended{};
  extended.cbSize = sizeof(extended);
  extended.style = lpWndClass->style;
  extended.lpfnWndProc = lpWndClass->lpfnWndProc;
  extended.cbClsExtra = lpWndClass->cbClsExtra;
  extended.cbWndExtra = lpWndClass->cbWndExtra;
  extended.hInstance = lpWndClass->hInstance;
  extended.hIcon = lpWndClass->hIcon;
  extended.hCursor = lpWndClass->hCursor;
  extended.hbrBackground = lpWndClass->hbrBackground;
  extended.lpszMenuName = lpWndClass->lpszMenuName;
  extended.lpszClassName = lpWndClass->lpszClassName;
  return RegisterClassExW(&extended);
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  std::shared_ptr<WindowClass> window_class = FindClassLocked(lpClassName, hInstance);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (window_class->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  state.atoms.Release(window_class->atom);
  state.classes.erase(std::find(state.classes.begin(), state.classes.end(), window_class));
  return TRUE;
}

extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  if (!lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  std::shared_ptr<WindowClass> window_class = FindClassLocked(lpszClass, hInstance);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  UINT size = lpwcx->cbSize;
  *lpwcx = RecordOf(*window_class);
  lpwcx->cbSize = size;
  return window_class->atom;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WNDCLASSEXW extended{};
  extended.cbSize = sizeof(extended);
  BOOL atom = GetClassInfoExW(hInstance, lpClassName, &extended);
  if (!atom) return FALSE;
  *lpWndClass = WNDCLASSW{extended.style,  extended.lpfnWndProc,  extended.cbClsExtra,    extended.cbWndExtra,
                          extended.hInstance, extended.hIcon,     extended.hCursor,       extended.hbrBackground,
                          extended.lpszMenuName, extended.lpszClassName};
  return atom;
}

extern "C" int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return 0;
  if (!lpClassName || nMaxCount < 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string& name = window->window_class->name;
  std::size_t count = std::min<std::size_t>(name.size(), static_cast<std::size_t>(nMaxCount) - 1);
  std::copy_n(name.begin(), count, lpClassName);
  lpClassName[count] = 0;
  return static_cast<int>(count);
}
