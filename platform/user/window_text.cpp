// Window text: the calls that send WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH,
// and the dialog item's text.
#include <algorithm>

#include "message_delivery.h"
#include "platform/base/last_error.h"
#include "platform/user/window.h"

using platform::user::internal::Send;

extern "C" BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  std::optional<LRESULT> result = Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString));
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return *result ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) {
    if (!IsWindow(hWnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  lpString[0] = 0;
  std::optional<LRESULT> result =
      Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString));
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A procedure that answers more than fits is held to the buffer.
  LRESULT copied = std::clamp<LRESULT>(*result, 0, nMaxCount - 1);
  lpString[copied] = 0;
  return static_cast<int>(copied);
}

extern "C" int WINAPI GetWindowTextLengthW(HWND hWnd) {
  std::optional<LRESULT> result = Send(hWnd, WM_GETTEXTLENGTH, 0, 0);
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(*result);
}

extern "C" BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return FALSE;
  return SetWindowTextW(item, lpString);
}
