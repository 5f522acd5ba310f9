// The records and handle kinds of the window calls: points, rectangles, the
// queued message, window classes, the creation record, and the error codes
// the window calls leave.
//
// The records are Win64's: modules hand them to libplatform_user.so and back,
// so their layouts are pinned below.
#pragma once

#include <cstddef>

#include "platform/base/record.h"
#include "platform/base/types.h"

// HBITMAP is the graphics engine's handle kind too (platform/gdi/ddi_types.h
// defines the struct); both declarations name the same type.
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
NORVANE_DECLARE_HANDLE(HMENU);
NORVANE_DECLARE_HANDLE(HICON);
NORVANE_DECLARE_HANDLE(HBRUSH);
NORVANE_DECLARE_HANDLE(HRSRC);
using HCURSOR = HICON;
using HGDIOBJ = void*;
using ATOM = WORD;

struct POINT {
  LONG x;
  LONG y;
};
NORVANE_RECORD_SIZE(POINT, 8);
using LPPOINT = POINT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
NORVANE_RECORD_SIZE(SIZE, 8);

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
NORVANE_RECORD_SIZE(RECT, 16);
using LPRECT = RECT*;
using LPCRECT = const RECT*;

using WNDPROC = LRESULT(CALLBACK*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void(CALLBACK*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD dwTime);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND hwnd, LPARAM lParam);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
NORVANE_RECORD_SIZE(MSG, 48);
NORVANE_RECORD_OFFSET(MSG, message, 8);
NORVANE_RECORD_OFFSET(MSG, wParam, 16);
NORVANE_RECORD_OFFSET(MSG, lParam, 24);
NORVANE_RECORD_OFFSET(MSG, time, 32);
NORVANE_RECORD_OFFSET(MSG, pt, 36);
using LPMSG = MSG*;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
NORVANE_RECORD_SIZE(WNDCLASSW, 72);
NORVANE_RECORD_OFFSET(WNDCLASSW, lpfnWndProc, 8);
NORVANE_RECORD_OFFSET(WNDCLASSW, cbWndExtra, 20);
NORVANE_RECORD_OFFSET(WNDCLASSW, hInstance, 24);
NORVANE_RECORD_OFFSET(WNDCLASSW, lpszClassName, 64);

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
NORVANE_RECORD_SIZE(WNDCLASSEXW, 80);
NORVANE_RECORD_OFFSET(WNDCLASSEXW, style, 4);
NORVANE_RECORD_OFFSET(WNDCLASSEXW, lpfnWndProc, 8);
NORVANE_RECORD_OFFSET(WNDCLASSEXW, hInstance, 24);
NORVANE_RECORD_OFFSET(WNDCLASSEXW, lpszClassName, 64);
NORVANE_RECORD_OFFSET(WNDCLASSEXW, hIconSm, 72);

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
NORVANE_RECORD_SIZE(CREATESTRUCTW, 80);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, hwndParent, 24);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, cy, 32);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, x, 44);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, style, 48);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, lpszName, 56);
NORVANE_RECORD_OFFSET(CREATESTRUCTW, dwExStyle, 72);
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
NORVANE_RECORD_SIZE(WINDOWPOS, 40);
NORVANE_RECORD_OFFSET(WINDOWPOS, x, 16);
NORVANE_RECORD_OFFSET(WINDOWPOS, flags, 32);

struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
NORVANE_RECORD_SIZE(STYLESTRUCT, 8);

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
NORVANE_RECORD_SIZE(WINDOWPLACEMENT, 44);
NORVANE_RECORD_OFFSET(WINDOWPLACEMENT, ptMinPosition, 12);
NORVANE_RECORD_OFFSET(WINDOWPLACEMENT, rcNormalPosition, 28);

// A class name, or a resource name, given by number: the number sits in the
// low word of the pointer.
inline LPCWSTR MAKEINTATOM(WORD atom) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)); }

inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(MAKELONG(low, high)); }
// Signed coordinates packed into an LPARAM (WM_MOVE, WM_SIZE).
inline constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(value))); }
inline constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(value))); }

// The error codes of the window and resource calls.
inline constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr DWORD ERROR_INVALID_MSGBOX_STYLE = 1438;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
