// Geometry, handles and small values of the display driver interface (DDI)
// between the graphics engine and a printer graphics driver.
//
// Layouts are those of 64-bit Windows: pointers and handles are 8 bytes,
// LONG and ULONG 4. These records never leave the process, but a driver
// written for Windows indexes and copies them as they are there, so each
// size and offset is pinned.
#pragma once

#include <cstddef>

#include "platform/base/record.h"
#include "platform/base/types.h"

using FLONG = ULONG;
using PFLONG = FLONG*;
using ROP4 = ULONG;
using MIX = ULONG;
using HGLYPH = ULONG;
using FIX = LONG;
using LDECI4 = LONG;
using FLOATL = float;
using COLORREF = DWORD;
using PULONG = ULONG*;

// Handles of the engine and of the driver. Engine handles (HSURF, HBITMAP,
// HPALETTE, HDEV) are numbers the engine hands out and checks on every use;
// DHPDEV and DHSURF are the driver's own pointers, which the engine only
// carries.
NORVANE_DECLARE_HANDLE(HSURF);
NORVANE_DECLARE_HANDLE(DHSURF);
NORVANE_DECLARE_HANDLE(DHPDEV);
NORVANE_DECLARE_HANDLE(HDEV);
NORVANE_DECLARE_HANDLE(HBITMAP);
NORVANE_DECLARE_HANDLE(HPALETTE);

// A DDI entry as the DRVFN table stores it: any hook, cast to this type.
// It is void (*)() rather than Windows' LONG_PTR (*)(): the compiler lets a
// function pointer of any type pass through void (*)() without a
// cast-function-type warning, in both directions. Same size, same use.
using PFN = void (*)();

struct POINTL {
  LONG x;
  LONG y;
};
NORVANE_RECORD_SIZE(POINTL, 8);
using PPOINTL = POINTL*;

struct SIZEL {
  LONG cx;
  LONG cy;
};
NORVANE_RECORD_SIZE(SIZEL, 8);
using PSIZEL = SIZEL*;

// Right and bottom are exclusive: a rectangle covers left <= x < right and
// top <= y < bottom.
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
NORVANE_RECORD_SIZE(RECTL, 16);
NORVANE_RECORD_OFFSET(RECTL, right, 8);
using PRECTL = RECTL*;

// 28.4 fixed point, as paths carry their points.
struct POINTFIX {
  FIX x;
  FIX y;
};
NORVANE_RECORD_SIZE(POINTFIX, 8);
inline constexpr bool operator==(const POINTFIX& a, const POINTFIX& b) { return a.x == b.x && a.y == b.y; }

struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
NORVANE_RECORD_SIZE(RECTFX, 16);

union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
NORVANE_RECORD_SIZE(FLOAT_LONG, 4);

// Colours. A COLORREF is 0x00BBGGRR: red in the low byte.
inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

inline constexpr std::size_t LF_FACESIZE = 32;

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
NORVANE_RECORD_SIZE(LOGFONTW, 92);
NORVANE_RECORD_OFFSET(LOGFONTW, lfItalic, 20);
NORVANE_RECORD_OFFSET(LOGFONTW, lfCharSet, 23);
NORVANE_RECORD_OFFSET(LOGFONTW, lfPitchAndFamily, 27);
NORVANE_RECORD_OFFSET(LOGFONTW, lfFaceName, 28);

inline constexpr LONG FW_NORMAL = 400;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;

// ---- Raster operations ----
//
// A ROP3 is a truth table over pattern P, source S and destination D: bit
// (4P + 2S + D) of the code is the result for that combination, so 0xF0 is
// P, 0xCC is S and 0xAA is D. A ROP4 holds two ROP3s: the low byte applies
// where the mask is 1 (foreground), the next byte where it is 0 (background).
// The wingdi forms below carry the ROP3 in bits 16..23.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster codes of a MIX (the low byte is the foreground mix, the
// next the background mix).
inline constexpr ULONG R2_BLACK = 1;
inline constexpr ULONG R2_NOTMERGEPEN = 2;
inline constexpr ULONG R2_MASKNOTPEN = 3;
inline constexpr ULONG R2_NOTCOPYPEN = 4;
inline constexpr ULONG R2_MASKPENNOT = 5;
inline constexpr ULONG R2_NOT = 6;
inline constexpr ULONG R2_XORPEN = 7;
inline constexpr ULONG R2_NOTMASKPEN = 8;
inline constexpr ULONG R2_MASKPEN = 9;
inline constexpr ULONG R2_NOTXORPEN = 10;
inline constexpr ULONG R2_NOP = 11;
inline constexpr ULONG R2_MERGENOTPEN = 12;
inline constexpr ULONG R2_COPYPEN = 13;
inline constexpr ULONG R2_MERGEPENNOT = 14;
inline constexpr ULONG R2_MERGEPEN = 15;
inline constexpr ULONG R2_WHITE = 16;

// Hatch styles of a hatched brush.
inline constexpr ULONG HS_HORIZONTAL = 0;
inline constexpr ULONG HS_VERTICAL = 1;
inline constexpr ULONG HS_FDIAGONAL = 2;
inline constexpr ULONG HS_BDIAGONAL = 3;
inline constexpr ULONG HS_CROSS = 4;
inline constexpr ULONG HS_DIAGCROSS = 5;
inline constexpr ULONG HS_DDI_MAX = 6;

// Printer escapes a driver answers in DrvEscape.
inline constexpr ULONG QUERYESCSUPPORT = 8;
inline constexpr ULONG SETCOPYCOUNT = 17;
inline constexpr ULONG GETTECHNOLOGY = 20;

// QUERYDIBSUPPORT answer bits.
inline constexpr ULONG QDI_SETDIBITS = 1;
inline constexpr ULONG QDI_GETDIBITS = 2;
inline constexpr ULONG QDI_DIBTOSCREEN = 4;
inline constexpr ULONG QDI_STRETCHDIB = 8;
