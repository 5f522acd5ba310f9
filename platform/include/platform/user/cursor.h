// Cursors: the standard shapes and the cursor shown over the program's
// windows.
//
// The shape a window shows is set by the window itself when it is asked
// (WM_SETCURSOR): DefWindowProcW lets a child's parent answer first and
// otherwise, over the client area (HTCLIENT), sets the window's class cursor.
// A view shows the current cursor; tests read it with GetCursor.
#pragma once

#include "platform/base/types.h"
#include "platform/user/resource.h"
#include "platform/user/window_types.h"

inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);

// WM_SETCURSOR's hit-test codes (low word of lParam).
inline constexpr WORD HTNOWHERE = 0;
inline constexpr WORD HTCLIENT = 1;

extern "C" {
// A standard cursor (hInstance NULL and one of the IDC_ values): one handle
// for every load of the same shape. NULL with ERROR_RESOURCE_NAME_NOT_FOUND
// for anything else (the programs carry no cursors of their own).
HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Makes the cursor current (NULL: none shown) and answers the one before.
HCURSOR WINAPI SetCursor(HCURSOR hCursor);
HCURSOR WINAPI GetCursor();
}  // extern "C"
