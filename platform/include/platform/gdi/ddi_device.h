// The device description a driver gives the engine (GDIINFO, DEVINFO), its
// entry table (DRVENABLEDATA, DRVFN and the INDEX_Drv* numbers), the surface
// hook flags and the other constants of enabling a driver.
//
// Layouts are 64-bit Windows.
#pragma once

#include "platform/gdi/ddi_types.h"

// ---- Versions ----

// Engine versions passed to DrvEnableDriver, and the driver's answer in
// DRVENABLEDATA.iDriverVersion.
inline constexpr ULONG DDI_DRIVER_VERSION_NT4 = 0x00020000;
inline constexpr ULONG DDI_DRIVER_VERSION_SP3 = 0x00020003;
inline constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x00030000;
inline constexpr ULONG DDI_DRIVER_VERSION_NT5_01 = 0x00030100;

// ---- The entry table ----

// DDI function indexes: DRVFN.iFunc.
inline constexpr ULONG INDEX_DrvEnablePDEV = 0;
inline constexpr ULONG INDEX_DrvCompletePDEV = 1;
inline constexpr ULONG INDEX_DrvDisablePDEV = 2;
inline constexpr ULONG INDEX_DrvEnableSurface = 3;
inline constexpr ULONG INDEX_DrvDisableSurface = 4;
inline constexpr ULONG INDEX_DrvAssertMode = 5;
inline constexpr ULONG INDEX_DrvResetPDEV = 7;
inline constexpr ULONG INDEX_DrvDisableDriver = 8;
inline constexpr ULONG INDEX_DrvCreateDeviceBitmap = 10;
inline constexpr ULONG INDEX_DrvDeleteDeviceBitmap = 11;
inline constexpr ULONG INDEX_DrvRealizeBrush = 12;
inline constexpr ULONG INDEX_DrvDitherColor = 13;
inline constexpr ULONG INDEX_DrvStrokePath = 14;
inline constexpr ULONG INDEX_DrvFillPath = 15;
inline constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
inline constexpr ULONG INDEX_DrvPaint = 17;
inline constexpr ULONG INDEX_DrvBitBlt = 18;
inline constexpr ULONG INDEX_DrvCopyBits = 19;
inline constexpr ULONG INDEX_DrvStretchBlt = 20;
inline constexpr ULONG INDEX_DrvSetPalette = 22;
inline constexpr ULONG INDEX_DrvTextOut = 23;
inline constexpr ULONG INDEX_DrvEscape = 24;
inline constexpr ULONG INDEX_DrvDrawEscape = 25;
inline constexpr ULONG INDEX_DrvSendPage = 32;
inline constexpr ULONG INDEX_DrvStartPage = 33;
inline constexpr ULONG INDEX_DrvEndDoc = 34;
inline constexpr ULONG INDEX_DrvStartDoc = 35;
inline constexpr ULONG INDEX_DrvStartBanding = 57;
inline constexpr ULONG INDEX_DrvNextBand = 58;
// One past the highest index the engine looks up.
inline constexpr ULONG INDEX_DrvTableSize = 90;

struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
NORVANE_RECORD_SIZE(DRVFN, 16);
NORVANE_RECORD_OFFSET(DRVFN, pfn, 8);

struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};
NORVANE_RECORD_SIZE(DRVENABLEDATA, 16);
NORVANE_RECORD_OFFSET(DRVENABLEDATA, c, 4);
NORVANE_RECORD_OFFSET(DRVENABLEDATA, pdrvfn, 8);

// DrvQueryDriverInfo modes.
inline constexpr DWORD DRVQUERY_USERMODE = 1;

// ---- Surface hooks (EngAssociateSurface) ----

inline constexpr FLONG HOOK_BITBLT = 0x00000001;
inline constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
inline constexpr FLONG HOOK_PLGBLT = 0x00000004;
inline constexpr FLONG HOOK_TEXTOUT = 0x00000008;
inline constexpr FLONG HOOK_PAINT = 0x00000010;
inline constexpr FLONG HOOK_STROKEPATH = 0x00000020;
inline constexpr FLONG HOOK_FILLPATH = 0x00000040;
inline constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
inline constexpr FLONG HOOK_LINETO = 0x00000100;
inline constexpr FLONG HOOK_COPYBITS = 0x00000400;
inline constexpr FLONG HOOK_SYNCHRONIZE = 0x00001000;
inline constexpr FLONG HOOK_STRETCHBLTROP = 0x00002000;
inline constexpr FLONG HOOK_TRANSPARENTBLT = 0x00008000;
inline constexpr FLONG HOOK_ALPHABLEND = 0x00010000;
inline constexpr FLONG HOOK_GRADIENTFILL = 0x00020000;

// ---- Document and colour answers ----

// DrvEndDoc flags.
inline constexpr FLONG ED_ABORTDOC = 0x00000001;

// DrvDitherColor answers.
inline constexpr ULONG DCR_SOLID = 0;
inline constexpr ULONG DCR_DRIVER = 1;
inline constexpr ULONG DCR_HALFTONE = 2;

// ---- GDIINFO ----

// ulTechnology values.
inline constexpr ULONG DT_PLOTTER = 0;
inline constexpr ULONG DT_RASDISPLAY = 1;
inline constexpr ULONG DT_RASPRINTER = 2;

// ulHTPatternSize values.
inline constexpr ULONG HT_PATSIZE_2x2 = 0;
inline constexpr ULONG HT_PATSIZE_2x2_M = 1;
inline constexpr ULONG HT_PATSIZE_4x4 = 2;
inline constexpr ULONG HT_PATSIZE_4x4_M = 3;
inline constexpr ULONG HT_PATSIZE_6x6 = 4;
inline constexpr ULONG HT_PATSIZE_6x6_M = 5;
inline constexpr ULONG HT_PATSIZE_8x8 = 6;
inline constexpr ULONG HT_PATSIZE_8x8_M = 7;
inline constexpr ULONG HT_PATSIZE_16x16 = 14;
inline constexpr ULONG HT_PATSIZE_16x16_M = 15;

// ulHTOutputFormat values.
inline constexpr ULONG HT_FORMAT_1BPP = 0;
inline constexpr ULONG HT_FORMAT_4BPP = 2;
inline constexpr ULONG HT_FORMAT_8BPP = 4;
inline constexpr ULONG HT_FORMAT_24BPP = 6;

// flHTFlags bits.
inline constexpr ULONG HT_FLAG_SQUARE_DEVICE_PEL = 0x00000001;
inline constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 0x00000002;
inline constexpr ULONG HT_FLAG_ADDITIVE_PRIMS = 0x00000004;
inline constexpr ULONG HT_FLAG_USE_8BPP_BITMASK = 0x00000008;
inline constexpr ULONG HT_FLAG_DO_DEVCLR_XFORM = 0x00000080;
inline constexpr ULONG HT_FLAG_PRINT_DRAFT_MODE = 0x00000200;

// A chromaticity: x, y and luminance Y in units of 1/10000.
struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};
NORVANE_RECORD_SIZE(CIECHROMA, 12);

struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};
NORVANE_RECORD_SIZE(COLORINFO, 120);
NORVANE_RECORD_OFFSET(COLORINFO, RedGamma, 84);
NORVANE_RECORD_OFFSET(COLORINFO, MagentaInYellowDye, 116);

// The device's capabilities, as DrvEnablePDEV fills them. DrvEnablePDEV
// receives it as ULONG* with its byte size, as on Windows.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};
NORVANE_RECORD_SIZE(GDIINFO, 320);
NORVANE_RECORD_OFFSET(GDIINFO, ulLogPixelsX, 40);
NORVANE_RECORD_OFFSET(GDIINFO, ulAspectXY, 72);
NORVANE_RECORD_OFFSET(GDIINFO, ptlPhysOffset, 88);
NORVANE_RECORD_OFFSET(GDIINFO, szlPhysSize, 96);
NORVANE_RECORD_OFFSET(GDIINFO, ulNumPalReg, 104);
NORVANE_RECORD_OFFSET(GDIINFO, ciDevice, 108);
NORVANE_RECORD_OFFSET(GDIINFO, ulDevicePelsDPI, 228);
NORVANE_RECORD_OFFSET(GDIINFO, ulHTPatternSize, 236);
NORVANE_RECORD_OFFSET(GDIINFO, flHTFlags, 244);
NORVANE_RECORD_OFFSET(GDIINFO, ulPanningHorzRes, 256);
NORVANE_RECORD_OFFSET(GDIINFO, cxHTPat, 272);
NORVANE_RECORD_OFFSET(GDIINFO, pHTPatA, 280);
NORVANE_RECORD_OFFSET(GDIINFO, flShadeBlend, 304);
NORVANE_RECORD_OFFSET(GDIINFO, ulPhysicalPixelGamma, 312);
using PGDIINFO = GDIINFO*;

// ---- DEVINFO ----

// flGraphicsCaps bits.
inline constexpr FLONG GCAPS_BEZIERS = 0x00000001;
inline constexpr FLONG GCAPS_GEOMETRICWIDE = 0x00000002;
inline constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
inline constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
inline constexpr FLONG GCAPS_HALFTONE = 0x00000010;
inline constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
inline constexpr FLONG GCAPS_OPAQUERECT = 0x00000100;
inline constexpr FLONG GCAPS_MONO_DITHER = 0x00000400;
inline constexpr FLONG GCAPS_ARBRUSHOPAQUE = 0x00008000;

struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
NORVANE_RECORD_SIZE(DEVINFO, 312);
NORVANE_RECORD_OFFSET(DEVINFO, lfDefaultFont, 4);
NORVANE_RECORD_OFFSET(DEVINFO, lfAnsiVarFont, 96);
NORVANE_RECORD_OFFSET(DEVINFO, lfAnsiFixFont, 188);
NORVANE_RECORD_OFFSET(DEVINFO, cFonts, 280);
NORVANE_RECORD_OFFSET(DEVINFO, iDitherFormat, 284);
NORVANE_RECORD_OFFSET(DEVINFO, cxDither, 288);
NORVANE_RECORD_OFFSET(DEVINFO, hpalDefault, 296);
NORVANE_RECORD_OFFSET(DEVINFO, flGraphicsCaps2, 304);
using PDEVINFO = DEVINFO*;
