// The engine objects a drawing call hands to a driver: surfaces, clip
// regions, brushes, colour translations, paths, strings and fonts, with the
// constants of their fields.
//
// The engine owns every object; a driver reads the public fields and asks
// the engine's services (engine.h) for the rest. Layouts are 64-bit Windows.
#pragma once

#include "platform/gdi/ddi_types.h"

// ---- Surfaces ----

// iBitmapFormat values.
inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_4BPP = 2;
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr ULONG BMF_4RLE = 7;
inline constexpr ULONG BMF_8RLE = 8;

// fjBitmap bits, and the flags of EngCreateBitmap.
inline constexpr USHORT BMF_TOPDOWN = 0x0001;
inline constexpr USHORT BMF_NOZEROINIT = 0x0002;
inline constexpr USHORT BMF_DONTCACHE = 0x0004;
inline constexpr USHORT BMF_USERMEM = 0x0008;

// iType values.
inline constexpr USHORT STYPE_BITMAP = 0;
inline constexpr USHORT STYPE_DEVICE = 1;
inline constexpr USHORT STYPE_DEVBITMAP = 3;

// A surface. For a bitmap, pvScan0 is the top row and lDelta the signed step
// from one row to the one below (negative for a bottom-up bitmap, whose
// first row in memory is its lowest); pvBits is the start of the memory.
// A device surface has no bits until its driver gives it some.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
NORVANE_RECORD_SIZE(SURFOBJ, 80);
NORVANE_RECORD_OFFSET(SURFOBJ, hsurf, 8);
NORVANE_RECORD_OFFSET(SURFOBJ, dhpdev, 16);
NORVANE_RECORD_OFFSET(SURFOBJ, hdev, 24);
NORVANE_RECORD_OFFSET(SURFOBJ, sizlBitmap, 32);
NORVANE_RECORD_OFFSET(SURFOBJ, cjBits, 40);
NORVANE_RECORD_OFFSET(SURFOBJ, pvBits, 48);
NORVANE_RECORD_OFFSET(SURFOBJ, pvScan0, 56);
NORVANE_RECORD_OFFSET(SURFOBJ, lDelta, 64);
NORVANE_RECORD_OFFSET(SURFOBJ, iUniq, 68);
NORVANE_RECORD_OFFSET(SURFOBJ, iBitmapFormat, 72);
NORVANE_RECORD_OFFSET(SURFOBJ, iType, 76);
NORVANE_RECORD_OFFSET(SURFOBJ, fjBitmap, 78);
using PSURFOBJ = SURFOBJ*;

// ---- Clip regions ----

// iDComplexity: how the destination is clipped.
inline constexpr BYTE DC_TRIVIAL = 0;  // not at all: rclBounds need not be read
inline constexpr BYTE DC_RECT = 1;     // to the one rectangle rclBounds
inline constexpr BYTE DC_COMPLEX = 3;  // to a list of rectangles, enumerated
// iFComplexity: the shape of the region when it is filled.
inline constexpr BYTE FC_RECT = 1;
inline constexpr BYTE FC_RECT4 = 2;
inline constexpr BYTE FC_COMPLEX = 3;
// iMode: what the enumeration gives.
inline constexpr BYTE TC_RECTANGLES = 0;
inline constexpr BYTE TC_PATHOBJ = 2;
// fjOptions.
inline constexpr BYTE OC_BANK_CLIP = 1;

// CLIPOBJ_cEnumStart: the kind of enumeration and its order. RIGHT and LEFT
// say in which direction a band's rectangles come, DOWN and UP in which
// direction the bands come.
inline constexpr ULONG CT_RECTANGLES = 0;
inline constexpr ULONG CD_RIGHTDOWN = 0;
inline constexpr ULONG CD_LEFTDOWN = 1;
inline constexpr ULONG CD_RIGHTUP = 2;
inline constexpr ULONG CD_LEFTUP = 3;
inline constexpr ULONG CD_ANY = 4;
// CLIPOBJ_cEnumStart's answer when it does not give a count.
inline constexpr ULONG CLIPOBJ_COUNT_UNKNOWN = 0xFFFFFFFFu;

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
NORVANE_RECORD_SIZE(CLIPOBJ, 24);
NORVANE_RECORD_OFFSET(CLIPOBJ, rclBounds, 4);
NORVANE_RECORD_OFFSET(CLIPOBJ, iDComplexity, 20);
NORVANE_RECORD_OFFSET(CLIPOBJ, iFComplexity, 21);
NORVANE_RECORD_OFFSET(CLIPOBJ, iMode, 22);
NORVANE_RECORD_OFFSET(CLIPOBJ, fjOptions, 23);
using PCLIPOBJ = CLIPOBJ*;

// What CLIPOBJ_bEnum writes: a count, then that many rectangles. A caller
// declares a larger form (a count and an array of N) and passes its size.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};
NORVANE_RECORD_SIZE(ENUMRECTS, 20);
NORVANE_RECORD_OFFSET(ENUMRECTS, arcl, 4);

// ---- Brushes ----

// iSolidColor of a brush that is not a solid colour.
inline constexpr ULONG BRUSHOBJ_NOT_SOLID = 0xFFFFFFFFu;

// A brush. iSolidColor is the colour in the destination's format (an index
// for a palette surface), or 0xFFFFFFFF for a pattern or hatch; pvRbrush is
// the driver's realization once BRUSHOBJ_pvGetRbrush has made one.
struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};
NORVANE_RECORD_SIZE(BRUSHOBJ, 24);
NORVANE_RECORD_OFFSET(BRUSHOBJ, pvRbrush, 8);
NORVANE_RECORD_OFFSET(BRUSHOBJ, flColorType, 16);
using PBRUSHOBJ = BRUSHOBJ*;

// ---- Palettes and colour translation ----

// Palette kinds (EngCreatePalette's iMode, XLATEOBJ's iSrcType/iDstType).
// PAL_RGB colours are 0x00BBGGRR, PAL_BGR colours 0x00RRGGBB (the byte order
// of a 24-bit pixel read as a little-endian number).
inline constexpr ULONG PAL_INDEXED = 0x01;
inline constexpr ULONG PAL_BITFIELDS = 0x02;
inline constexpr ULONG PAL_RGB = 0x04;
inline constexpr ULONG PAL_BGR = 0x08;

// flXlate bits.
inline constexpr FLONG XO_TRIVIAL = 0x01;  // every colour stays as it is
inline constexpr FLONG XO_TABLE = 0x02;    // pulXlate maps each source index
inline constexpr FLONG XO_TO_MONO = 0x04;  // the destination has two colours

// A colour translation from a source surface's colours to a destination's.
// With XO_TABLE, pulXlate[i] is the destination value of source index i, for
// cEntries indexes; otherwise XLATEOBJ_iXlate translates.
struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
NORVANE_RECORD_SIZE(XLATEOBJ, 24);
NORVANE_RECORD_OFFSET(XLATEOBJ, flXlate, 4);
NORVANE_RECORD_OFFSET(XLATEOBJ, iSrcType, 8);
NORVANE_RECORD_OFFSET(XLATEOBJ, iDstType, 10);
NORVANE_RECORD_OFFSET(XLATEOBJ, cEntries, 12);
NORVANE_RECORD_OFFSET(XLATEOBJ, pulXlate, 16);
using PXLATEOBJ = XLATEOBJ*;

struct PALOBJ {
  ULONG ulReserved;
};

// Colour adjustment of a stretch (carried, not applied).
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
NORVANE_RECORD_SIZE(COLORADJUSTMENT, 24);

// Stretch modes of EngStretchBlt.
inline constexpr ULONG BLACKONWHITE = 1;
inline constexpr ULONG WHITEONBLACK = 2;
inline constexpr ULONG COLORONCOLOR = 3;
inline constexpr ULONG HALFTONE = 4;

// ---- Paths, lines and transforms ----

// PATHOBJ.fl: the path has curves (PATHOBJ_bEnum may give PD_BEZIERS).
inline constexpr FLONG PO_BEZIERS = 0x00000001;
inline constexpr FLONG PO_ELLIPSE = 0x00000002;

// A path: figures of lines and cubic beziers in 28.4 device coordinates.
// cCurves counts its lines and curves; the points come from PATHOBJ_bEnum.
struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
NORVANE_RECORD_SIZE(PATHOBJ, 8);

// PATHDATA.flags. A record with PD_BEGINSUBPATH starts a figure with its
// first point; PD_BEZIERS records give their points (after that first
// point, if any) as control, control, end triples; PD_ENDSUBPATH ends the
// figure and PD_CLOSEFIGURE with it joins its end back to its start.
inline constexpr FLONG PD_BEGINSUBPATH = 0x00000001;
inline constexpr FLONG PD_ENDSUBPATH = 0x00000002;
inline constexpr FLONG PD_RESETSTYLE = 0x00000004;
inline constexpr FLONG PD_CLOSEFIGURE = 0x00000008;
inline constexpr FLONG PD_BEZIERS = 0x00000010;

// One batch of a path's points. pptfx points into the path object and
// stays valid until the next PATHOBJ_bEnum or PATHOBJ_vEnumStart.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};
NORVANE_RECORD_SIZE(PATHDATA, 16);
NORVANE_RECORD_OFFSET(PATHDATA, count, 4);
NORVANE_RECORD_OFFSET(PATHDATA, pptfx, 8);

// The world-to-device transform of a geometric line. The host draws in
// device coordinates only: it passes an identity transform (or none).
struct XFORMOBJ {
  ULONG ulReserved;
};

// LINEATTRS.fl. Without LA_GEOMETRIC a line is cosmetic: one pixel wide,
// elWidth.l is 1. With it, elWidth.e is the width in device pixels.
inline constexpr FLONG LA_GEOMETRIC = 0x00000001;
inline constexpr FLONG LA_ALTERNATE = 0x00000002;
inline constexpr FLONG LA_STARTGAP = 0x00000004;
inline constexpr FLONG LA_STYLED = 0x00000008;

// LINEATTRS.iJoin and iEndCap of a geometric line.
inline constexpr ULONG JOIN_ROUND = 0;
inline constexpr ULONG JOIN_BEVEL = 1;
inline constexpr ULONG JOIN_MITER = 2;
inline constexpr ULONG ENDCAP_ROUND = 0;
inline constexpr ULONG ENDCAP_SQUARE = 1;
inline constexpr ULONG ENDCAP_BUTT = 2;

// DrvFillPath's and DrvStrokeAndFillPath's flOptions: which points are
// inside a figure.
inline constexpr FLONG FP_ALTERNATEMODE = 0x00000001;
inline constexpr FLONG FP_WINDINGMODE = 0x00000002;

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};
NORVANE_RECORD_SIZE(LINEATTRS, 40);
NORVANE_RECORD_OFFSET(LINEATTRS, pstyle, 24);
NORVANE_RECORD_OFFSET(LINEATTRS, elStyleState, 32);

// ---- Strings and fonts ----

struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[4];  // rows of (cx + 7) / 8 bytes, top row first; really as many as the size needs
};
NORVANE_RECORD_SIZE(GLYPHBITS, 20);
NORVANE_RECORD_OFFSET(GLYPHBITS, aj, 16);

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};
NORVANE_RECORD_SIZE(GLYPHDEF, 8);

// A 64-bit fixed-point pair (32.32), as a glyph's advance vector comes.
struct POINTQF {
  LONGLONG x;
  LONGLONG y;
};
NORVANE_RECORD_SIZE(POINTQF, 16);

// What FONTOBJ_cGetGlyphs gives for each glyph: its bits (gdf.pgb, with
// FO_GLYPHBITS), its advance (fxD, 28.4) and ink box.
struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};
NORVANE_RECORD_SIZE(GLYPHDATA, 64);
NORVANE_RECORD_OFFSET(GLYPHDATA, hg, 8);
NORVANE_RECORD_OFFSET(GLYPHDATA, fxD, 12);
NORVANE_RECORD_OFFSET(GLYPHDATA, fxInkTop, 24);
NORVANE_RECORD_OFFSET(GLYPHDATA, rclInk, 32);
NORVANE_RECORD_OFFSET(GLYPHDATA, ptqD, 48);

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};
NORVANE_RECORD_SIZE(GLYPHPOS, 24);
NORVANE_RECORD_OFFSET(GLYPHPOS, pgdf, 8);
NORVANE_RECORD_OFFSET(GLYPHPOS, ptl, 16);

// flAccel bits of a string.
inline constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x00000001;
inline constexpr FLONG SO_HORIZONTAL = 0x00000002;
inline constexpr FLONG SO_VERTICAL = 0x00000004;
inline constexpr FLONG SO_REVERSED = 0x00000008;
inline constexpr FLONG SO_ZERO_BEARINGS = 0x00000010;
inline constexpr FLONG SO_CHAR_INC_EQUAL_BM_BASE = 0x00000020;
inline constexpr FLONG SO_MAXEXT_EQUAL_BM_SIDE = 0x00000040;

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};
NORVANE_RECORD_SIZE(STROBJ, 48);
NORVANE_RECORD_OFFSET(STROBJ, rclBkGround, 12);
NORVANE_RECORD_OFFSET(STROBJ, pgp, 32);
NORVANE_RECORD_OFFSET(STROBJ, pwszOrg, 40);

// flFontType bits.
inline constexpr FLONG FO_TYPE_RASTER = 0x00000001;
inline constexpr FLONG FO_TYPE_DEVICE = 0x00000002;
inline constexpr FLONG FO_TYPE_TRUETYPE = 0x00000004;
inline constexpr FLONG FO_TYPE_OPENTYPE = 0x00000008;

// FONTOBJ_cGetGlyphs modes.
inline constexpr ULONG FO_GLYPHBITS = 1;
inline constexpr ULONG FO_PATHOBJ = 2;

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZEL sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};
NORVANE_RECORD_SIZE(FONTOBJ, 64);
NORVANE_RECORD_OFFSET(FONTOBJ, iTTUniq, 16);
NORVANE_RECORD_OFFSET(FONTOBJ, sizLogResPpi, 32);
NORVANE_RECORD_OFFSET(FONTOBJ, ulStyleSize, 40);
NORVANE_RECORD_OFFSET(FONTOBJ, pvConsumer, 48);
NORVANE_RECORD_OFFSET(FONTOBJ, pvProducer, 56);
