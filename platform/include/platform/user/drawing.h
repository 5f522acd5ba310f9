// Drawing on the display side: memory device contexts and their bitmaps,
// pens, brushes and the stock font, the block transfers with their raster
// operations, lines, fills, pixels and text, and the painting of windows
// (WM_PAINT, owner-drawn controls).
//
// Surfaces. A memory DC (CreateCompatibleDC) draws on the bitmap selected
// into it; it starts with the stock 1 x 1 monochrome bitmap, so a bitmap
// made compatible with a fresh memory DC is monochrome, as on Win32. A paint
// DC (BeginPaint) draws on the window's own surface: its client size, kept
// by the model for the view (DescribeWindowImage). Colour bitmaps are the
// display's 32 bits a pixel; monochrome ones hold black and white only.
//
// Colours between formats, as Win32 converts them in BitBlt and StretchBlt:
// a colour source onto a monochrome target gives white where the source
// pixel equals the source DC's background colour and black elsewhere; a
// monochrome source onto a colour target takes the target DC's text colour
// for black and its background colour for white. The ROP3 then combines the
// selected brush P, the source S and the target D bit by bit.
//
// Painting. InvalidateRect marks a window's client area for painting; when
// its thread's queue holds no posted message, GetMessageW and PeekMessageW
// give WM_PAINT for it (before timers) until it is validated: BeginPaint (or
// ValidateRect) does so, and DefWindowProcW's WM_PAINT paints nothing but
// validates. UpdateWindow sends WM_PAINT at once to a window that needs it.
// A "Static" with SS_OWNERDRAW paints by sending its parent WM_DRAWITEM
// (ODT_STATIC, ODA_DRAWENTIRE) with a DC on its surface.
#pragma once

#include <optional>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/gdi/ddi_types.h"
#include "platform/user/display_fonts.h"
#include "platform/user/images.h"
#include "platform/user/window_types.h"

NORVANE_DECLARE_HANDLE(HPEN);
NORVANE_DECLARE_HANDLE(HFONT);

// The raster operations (SRCCOPY ...) are those of platform/gdi/ddi_types.h.

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// DrawTextW formats.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
NORVANE_RECORD_SIZE(PAINTSTRUCT, 72);
NORVANE_RECORD_OFFSET(PAINTSTRUCT, rcPaint, 12);

// Owner drawing.
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
NORVANE_RECORD_SIZE(DRAWITEMSTRUCT, 64);
NORVANE_RECORD_OFFSET(DRAWITEMSTRUCT, hwndItem, 24);
NORVANE_RECORD_OFFSET(DRAWITEMSTRUCT, hDC, 32);
NORVANE_RECORD_OFFSET(DRAWITEMSTRUCT, rcItem, 40);

extern "C" {

// ---- Device contexts and objects ----

// CreateCompatibleDC: a memory DC (hdc is only checked: NULL, a display, a
// memory or a paint DC). DeleteDC frees it (display_fonts.h); the bitmap
// selected stays the caller's.
HDC WINAPI CreateCompatibleDC(HDC hdc);
// CreateCompatibleBitmap: a bitmap of cx x cy in the DC's format (the
// format of the bitmap a memory DC has selected), black; NULL with
// ERROR_INVALID_PARAMETER for a size below 1 or above 16384.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// CreateBitmap with 1 plane and 1 bit a pixel makes a monochrome bitmap
// (lpBits, when given, rows of whole 16-bit words, 1 white); with 32 bits a
// pixel a colour one (lpBits as 0x00RRGGBB words). Other formats fail
// (ERROR_INVALID_PARAMETER).
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HGDIOBJ WINAPI GetStockObject(int i);
// SelectObject of a bitmap (memory DCs only; a bitmap is in one DC at a
// time), a pen, a brush or a font; the previous object of that kind, or
// NULL with ERROR_INVALID_HANDLE.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
int WINAPI SetBkMode(HDC hdc, int mode);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI GetBkColor(HDC hdc);

// ---- Drawing ----

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// StretchBlt scales by nearest neighbour; a negative width or height
// mirrors, the span then running from x (y) back by the extent, as Win32's
// "x + w - 1, -w" idiom expects.
BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop);
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color);
// GetPixel: CLR_INVALID outside the surface.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// LineTo draws one pixel wide in the pen's colour from the current position
// up to, not including, the end point, which becomes the current position.
BOOL WINAPI LineTo(HDC hdc, int x, int y);

// DrawTextW draws one line (DT_SINGLELINE or not) of the selected font in
// the text colour, aligned in the rectangle and cut to it; DT_END_ELLIPSIS
// ends a text that does not fit with "...". With OPAQUE the text's cells
// are filled with the background colour first. Answers the text's height.
int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);

// ---- Painting ----

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL WINAPI UpdateWindow(HWND hWnd);
HDC WINAPI BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

}  // extern "C"

namespace platform::user {

// The pixels of a window's surface (what its painting drew), for a view.
std::optional<ImagePixels> DescribeWindowImage(HWND window);

}  // namespace platform::user
