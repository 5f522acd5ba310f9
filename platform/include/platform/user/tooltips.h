// Tooltip controls ("tooltips_class32"): the tools a window registers, each
// a window or a rectangle of one, and its text. The model keeps the tools;
// showing a tip when the pointer rests on a tool is the view's.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

inline constexpr char16_t TOOLTIPS_CLASSW[] = u"tooltips_class32";

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
inline constexpr DWORD TTS_BALLOON = 0x40;

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;       // the window the tool belongs to
  UINT_PTR uId;    // with TTF_IDISHWND the tool's own window, else a number of the caller's
  RECT rect;       // the tool's rectangle in hwnd's client coordinates (not with TTF_IDISHWND)
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
NORVANE_RECORD_SIZE(TOOLINFOW, 72);
NORVANE_RECORD_OFFSET(TOOLINFOW, hwnd, 8);
NORVANE_RECORD_OFFSET(TOOLINFOW, uId, 16);
NORVANE_RECORD_OFFSET(TOOLINFOW, rect, 24);
NORVANE_RECORD_OFFSET(TOOLINFOW, lpszText, 48);
NORVANE_RECORD_OFFSET(TOOLINFOW, lpReserved, 64);
// The record without lpReserved, as older callers hand it.
inline constexpr UINT TTTOOLINFOW_V2_SIZE = 64;

// TTM_ADDTOOLW (lParam a TOOLINFOW of TTTOOLINFOW_V2_SIZE or more bytes):
// TRUE when added; the text is copied. TTM_GETTOOLCOUNT: the tools.
// TTM_ENUMTOOLSW (wParam the index): fills the TOOLINFOW, its text into
// lpszText when that is given (at most 79 characters and a terminator);
// FALSE past the last tool. TTM_DELTOOLW removes the tool of hwnd and uId.
inline constexpr UINT TTM_GETTOOLCOUNT = 0x0400 + 13;
inline constexpr UINT TTM_ADDTOOLW = 0x0400 + 50;
inline constexpr UINT TTM_DELTOOLW = 0x0400 + 51;
inline constexpr UINT TTM_ENUMTOOLSW = 0x0400 + 58;
