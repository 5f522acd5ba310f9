// Window positions, sizes and Z order, and the conversions between window,
// client and screen coordinates.
//
// A window's rectangle is kept in the client coordinates of its parent (for a
// top-level window that is the screen, the desktop's client area). The client
// area is what WM_NCCALCSIZE leaves of the window rectangle; DefWindowProcW
// takes away, from the outside in:
//   the frame      SM_CXSIZEFRAME for WS_THICKFRAME, else SM_CXFIXEDFRAME for
//                  WS_DLGFRAME (which WS_CAPTION includes) or
//                  WS_EX_DLGMODALFRAME, else SM_CXBORDER for WS_BORDER (and
//                  the SM_CY* heights)
//   the caption    SM_CYCAPTION (SM_CYSMCAPTION for WS_EX_TOOLWINDOW) when
//                  both WS_CAPTION bits are set
//   the menu bar   SM_CYMENU for a top-level window with a menu
//   client edges   SM_CXEDGE for WS_EX_CLIENTEDGE, SM_CXBORDER for
//                  WS_EX_STATICEDGE
//   scroll bars    SM_CXVSCROLL at the right for WS_VSCROLL, SM_CYHSCROLL at
//                  the bottom for WS_HSCROLL
// AdjustWindowRectEx adds all of these but the scroll bars, as on Windows.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// SetWindowPos's hWndInsertAfter.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<LONG_PTR>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));

// WINDOWPLACEMENT flags.
inline constexpr UINT WPF_SETMINPOSITION = 0x0001;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

extern "C" {

// GetWindowRect: the window rectangle in screen coordinates. GetClientRect:
// the client rectangle in its own coordinates (left and top 0). FALSE with
// ERROR_INVALID_WINDOW_HANDLE, or ERROR_INVALID_PARAMETER for a null rect.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);

// SetWindowPos moves, sizes, re-orders, shows or hides a window (x, y in the
// parent's client coordinates). On the window's own thread (a window of
// another thread has the call run there while the caller waits, as
// SendMessageW does), in this order:
//   1. WM_WINDOWPOSCHANGING with the WINDOWPOS (not with SWP_NOSENDCHANGING);
//      the procedure may change it;
//   2. the change: position, size (negative sizes count as 0), Z order
//      (HWND_TOP, HWND_BOTTOM, after a sibling; HWND_TOPMOST and
//      HWND_NOTOPMOST set and clear WS_EX_TOPMOST and move the window to the
//      top of that group; windows owned by a top-level window stay above it),
//      WS_VISIBLE for SWP_SHOWWINDOW and SWP_HIDEWINDOW;
//   3. WM_NCCALCSIZE when the size changed or with SWP_FRAMECHANGED;
//   4. unless SWP_NOACTIVATE or SWP_HIDEWINDOW, a visible top-level window is
//      activated (window_focus.h);
//   5. WM_WINDOWPOSCHANGED, whose flags carry SWP_NOMOVE and SWP_NOSIZE when
//      the position or size stayed, so that DefWindowProcW's WM_MOVE and
//      WM_SIZE come only for a real change.
// FALSE with ERROR_INVALID_WINDOW_HANDLE (also for an insert-after window that
// is no sibling).
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);

// MoveWindow: SetWindowPos(hWnd, NULL, X, Y, nWidth, nHeight,
// SWP_NOZORDER | SWP_NOACTIVATE).
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);

// AdjustWindowRectEx grows a client rectangle to the window rectangle that
// holds it (see the top of this file). FALSE with ERROR_INVALID_PARAMETER for
// a null rect.
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);

// Coordinates. ClientToScreen and ScreenToClient convert one point;
// MapWindowPoints converts cPoints points from hWndFrom's client coordinates
// to hWndTo's (NULL: the screen) and returns the horizontal offset in its low
// word and the vertical one in its high word (0 with the last error set for a
// handle that is no window).
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);

// GetWindowPlacement: showCmd SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or
// SW_SHOWNORMAL; rcNormalPosition the rectangle the window has when restored
// (parent client coordinates; the work area starts at 0,0 here); the minimised
// and maximised positions -1,-1 unless they were set.
// SetWindowPlacement stores the normal rectangle, moves a restored window to
// it (SWP_NOZORDER | SWP_NOACTIVATE) and then shows the window with showCmd.
// Both need length == sizeof(WINDOWPLACEMENT), else FALSE with
// ERROR_INVALID_PARAMETER.
BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);

// The mouse pointer, in screen coordinates; it starts at 0,0. A view moves it
// as the real pointer moves, a test with SetCursorPos. SetCursorPos keeps it
// on the screen (a point outside goes to the nearest pixel of the screen).
// GetCursorPos: FALSE with ERROR_INVALID_PARAMETER for a null point.
BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
BOOL WINAPI SetCursorPos(int X, int Y);

}  // extern "C"
