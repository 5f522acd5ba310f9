// The graphics engine's services that a printer graphics driver calls
// (the Eng* functions and the *OBJ_* helpers), exported by libplatform.
//
// Handles. HSURF, HBITMAP, HPALETTE and HDEV are numbers from the engine's
// tables; a stale or made-up handle is refused, never dereferenced. The
// SURFOBJ a surface's lock gives stays at one address for the surface's life,
// so a driver may keep the pointer and fill in a device surface's bits.
//
// Pixel values. For a surface of up to 8 bits per pixel a value is a palette
// index; for 16, 24 and 32 bits it is the pixel as stored (24 bits:
// 0x00RRGGBB, the bytes blue, green, red). A 1-bit bitmap has the leftmost
// pixel in the high bit of each byte.
//
// Threads. Each service is safe to call from any thread; one drawing call on
// a surface at a time, as GDI serialises a device context's calls.
#pragma once

#include "platform/gdi/ddi_device.h"
#include "platform/gdi/ddi_objects.h"

extern "C" {

// ---- Surfaces ----

// EngCreateBitmap makes a bitmap of sizl pixels in format iFormat (BMF_1BPP
// to BMF_32BPP). With pvBits NULL the engine allocates the rows, zeroed
// unless BMF_NOZEROINIT; lWidth is the row step in bytes, or 0 for the
// format's own width rounded up to 4 bytes. With pvBits, the caller's memory
// (lWidth bytes a row, first row at pvBits) is used and stays the caller's.
// BMF_TOPDOWN: the first row in memory is the top one; otherwise it is the
// bottom one (SURFOBJ.lDelta is then negative). NULL, with
// ERROR_INVALID_PARAMETER, for a size, format or width it cannot honour.
HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// EngCreateDeviceSurface makes a device surface (STYPE_DEVICE) of sizl
// pixels without bits, whose driver handle is dhsurf and whose format
// iFormatCompat says how the engine treats it when it draws on it.
HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// EngAssociateSurface ties a surface to a device: its SURFOBJ gets the
// device's hdev and dhpdev, and flHooks (HOOK_*) says which drawing calls
// the driver takes for it. FALSE with ERROR_INVALID_HANDLE for an unknown
// surface or device.
BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// EngMarkBandingSurface makes a device surface one that the engine draws in
// bands (DrvStartBanding / DrvNextBand) instead of as a whole page.
BOOL WINAPI EngMarkBandingSurface(HSURF hsurf);
// EngDeleteSurface frees a surface and the bits the engine allocated for it.
BOOL WINAPI EngDeleteSurface(HSURF hsurf);
// EngLockSurface gives the surface's SURFOBJ (NULL for an unknown handle);
// each lock is released with EngUnlockSurface.
SURFOBJ* WINAPI EngLockSurface(HSURF hsurf);
void WINAPI EngUnlockSurface(SURFOBJ* pso);
// EngEraseSurface fills a rectangle (cut to the surface) with the pixel
// value iColor.
BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// ---- Drawing ----

// EngBitBlt combines, inside prclTrg and the clip, each target pixel D with
// the source pixel S (from pptlSrc on, through pxlo) and the brush pixel P
// (the brush pattern aligned to pptlBrush, or its solid colour) by the ROP4:
// where the mask (1 bit per pixel, from pptlMask on) is 1 the low ROP3 byte
// applies, where it is 0 the next byte. A ROP4 whose two halves differ needs
// a mask; without one the call fails with ERROR_INVALID_PARAMETER (the
// engine's brushes carry no implicit mask). Source and target may be the
// same surface: the source is read before any of it is overwritten.
BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                      ROP4 rop4);
// EngCopyBits is EngBitBlt with ROP4 0xCCCC (source copy).
BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc);
// EngStretchBlt copies prclSrc of the source onto prclDest, scaled by
// nearest neighbour (each target pixel takes the source pixel its centre
// falls on; whatever iMode says), through pxlo and inside the clip. A
// rectangle given right-to-left or bottom-to-top mirrors the image. A mask
// and a colour adjustment are not supported: a mask fails the call with
// ERROR_NOT_SUPPORTED, a colour adjustment is ignored.
BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                          POINTL* pptlMask, ULONG iMode);
// EngStrokePath draws a path's outline on a bitmap surface (pixel access
// as EngBitBlt: 1 to 32 bits, in practice the 1-bit and 24-bit surfaces of
// a printer). A cosmetic line (no LA_GEOMETRIC) is one pixel wide: each
// segment is stepped along its major axis from its start pixel (its 28.4
// end points rounded to the nearest pixel) up to, not including, its end
// pixel. A geometric line (LA_GEOMETRIC, elWidth.e device pixels wide) is
// filled as polygons: each segment a rectangle of that width, joins and
// round caps as discs, square caps half a width long, butt caps none, a
// miter join drawn as a bevel; pixel (x, y) is the 28.4 point (16x, 16y)
// and is drawn when that point is inside (left and top edges in, right and
// bottom out). Beziers are flattened first.
// The colour is the brush's (its solid value, or its pattern at pptlBrushOrg),
// combined with the destination by the foreground ROP2 of `mix`, each pixel
// once, inside the clip. FALSE with ERROR_INVALID_PARAMETER for a surface
// without bits, a path, brush or clip the engine did not make, or a width
// that is not a finite number up to 65535; ERROR_NOT_SUPPORTED for styled
// lines (LA_STYLED or a style array), which it does not draw.
BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);

// ---- Paths ----

// PATHOBJ_vEnumStart restarts the enumeration of a path's points.
void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo);
// PATHOBJ_bEnum writes the next batch (one run of lines or of beziers of
// one figure) into *ppd and answers TRUE while more batches follow. An
// empty path, the end of the enumeration or a path the engine did not make
// give count 0 and FALSE.
BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
// PATHOBJ_vGetBounds writes the bounds of every point of the path (bezier
// control points included) in 28.4, right and bottom inclusive; all zero
// for an empty path or one the engine did not make.
void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);

// ---- Strings and fonts ----

// STROBJ_vEnumStart restarts the enumeration of a string's glyphs.
void WINAPI STROBJ_vEnumStart(STROBJ* pstro);
// STROBJ_bEnum gives the next batch of the string's glyph positions (at
// most 32; *ppgpos points into the string object, each GLYPHPOS with its
// glyph's GLYPHDEF) and answers TRUE while more batches follow, FALSE with
// the last. A string the engine did not make: 0 glyphs, FALSE and
// ERROR_INVALID_PARAMETER.
BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
// FONTOBJ_cGetGlyphs with FO_GLYPHBITS gives, for the one glyph *phg of an
// engine font, its GLYPHDATA (*ppvGlyph; gdf.pgb its GLYPHBITS), kept by the
// font for its whole life, and answers 1. The bits are FreeType's
// monochrome render: rows of (cx + 7) / 8 bytes, top row first, leftmost
// pixel the high bit, ptlOrigin the top-left pixel relative to the glyph's
// baseline position; a glyph without ink is 1 x 1 with its bit 0. 0 with
// ERROR_NOT_SUPPORTED for FO_PATHOBJ and other modes, ERROR_INVALID_PARAMETER
// for a font the engine did not make, a count other than 1 or a glyph the
// font does not have.
ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);

// EngCheckAbort answers TRUE once the job of the surface's device is being
// aborted (the host's abort flag), FALSE otherwise and for a surface that is
// not tied to a device.
BOOL WINAPI EngCheckAbort(SURFOBJ* pso);

// ---- Palettes ----

// EngCreatePalette makes a palette: PAL_INDEXED with cColors colours from
// pulColors (0x00BBGGRR each; at most 65536), PAL_RGB or PAL_BGR (no
// entries), or PAL_BITFIELDS with the three masks.
HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                 FLONG flBlue);
BOOL WINAPI EngDeletePalette(HPALETTE hpal);

// ---- Clip regions ----

// CLIPOBJ_cEnumStart starts (or restarts) the enumeration of the clip's
// rectangles in order iDirection (CD_*; CD_ANY is CD_RIGHTDOWN). iType must
// be CT_RECTANGLES. The answer is the number of rectangles, or 0xFFFFFFFF
// when cLimit is not 0 and there are more than cLimit. bAll FALSE gives
// only the parts inside rclBounds. A DC_TRIVIAL or DC_RECT clip enumerates
// its bounds as one rectangle.
ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// CLIPOBJ_bEnum writes the next rectangles into the ENUMRECTS of cj bytes at
// pul (as many as fit, at least one needs cj >= 20) and answers TRUE while
// more remain after them.
BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);

// ---- Brushes ----

// BRUSHOBJ_pvAllocRbrush gives cj zeroed bytes for the driver's realization
// of the brush, owned by the brush (freed with it). Called from
// DrvRealizeBrush.
PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// BRUSHOBJ_pvGetRbrush gives the driver's realization of the brush, calling
// the driver's DrvRealizeBrush the first time (once per brush): NULL when
// the brush has no driver, the driver has no DrvRealizeBrush, or the call
// fails or allocates nothing.
PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);

// ---- Colour translation ----

// XLATEOBJ_iXlate translates one source value to the destination's: through
// the table for an indexed source, else by converting the colour (an
// indexed destination gets the nearest entry). A trivial or NULL
// translation gives the value back.
ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// XLATEOBJ_piVector gives the translation table of an indexed source, or
// NULL when the translation has none.
ULONG* WINAPI XLATEOBJ_piVector(XLATEOBJ* pxlo);

}  // extern "C"
