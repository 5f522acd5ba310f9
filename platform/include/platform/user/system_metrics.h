// System metrics and the system parameters the window code reads.
//
// The sizes of window parts are those of the classic window style at 96 dots
// per inch; the screen and its work area come from the view (window_view.h),
// and without one from the headless display: 1920 x 1080, all of it work area.
//
//   SM_CXSCREEN, SM_CYSCREEN          the screen
//   SM_CXFULLSCREEN, SM_CYFULLSCREEN  the work area, less a caption in height
//   SM_CXMAXIMIZED, SM_CYMAXIMIZED    the work area plus a sizing frame on
//                                     each side: a maximised window's size
//   SM_CYCAPTION 23   SM_CYSMCAPTION 17   SM_CYMENU 20
//   SM_CXBORDER 1     SM_CXFIXEDFRAME 3   SM_CXSIZEFRAME 4   SM_CXEDGE 2
//   SM_CXVSCROLL 17   SM_CYHSCROLL 17
//   SM_CXICON 32      SM_CXSMICON 16      SM_CXCURSOR 32
//   SM_CXMINIMIZED 160, SM_CYMINIMIZED 27 (a minimised window)
//   (the SM_CY* twins of the SM_CX* sizes are equal to them)
// Any other index gives 0, as on Windows.
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_types.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXMINIMIZED = 57;
inline constexpr int SM_CYMINIMIZED = 58;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;

// SystemParametersInfoW actions.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
inline constexpr UINT SPI_SETFOREGROUNDLOCKTIMEOUT = 0x2001;

extern "C" {

int WINAPI GetSystemMetrics(int nIndex);

// SystemParametersInfoW:
//   SPI_GETWORKAREA               *(RECT*)pvParam = the work area
//   SPI_GETFOREGROUNDLOCKTIMEOUT  *(DWORD*)pvParam = the time-out in ms
//                                 (200000 until set)
//   SPI_SETFOREGROUNDLOCKTIMEOUT  the time-out := (DWORD)(UINT_PTR)pvParam;
//                                 kept for the process and read back, not
//                                 enforced (SetForegroundWindow has no lock)
// FALSE with ERROR_INVALID_PARAMETER for a null pvParam where one is read or
// written, and for any other action.
BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

}  // extern "C"
