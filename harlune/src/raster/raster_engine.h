// The rendering plug-in's raster engine: everything that draws on the 1-bit
// sheet bitmap without needing the PDEV or the graphics engine's objects.
//
//   rop3.h              the 256 ROP3 byte functions and their dispatch table
//   rop_codes.h         mix -> ROP3 table, ROP4 building and halves
//   halftone_matrix.h   the 16 x 16 matrix, thresholds, grey of a colour, dither decision
//   grey_patterns.h     the 128 grey patterns, BuildHalftonePatterns, level of a colour
//   brush_pattern.h     brush pattern expansion to 400 and 600 dpi
//   hatch_patterns.h    the six hatch patterns
//   gray_bitblt.h       GrayBitBlt, the 1-bit blit
//   blit_clip.h         clip pieces and the blit through a clip list
//   blit_decisions.h    routing and the hooks' other pure decisions
//   transparent_copy.h  the two passes of a copy transparent for white
//
// How the drawing hooks sit on it (each hook first finds its PDEV with
// ValidatePdev and marks the page drawn):
//
// DrvStartDoc calls BuildHalftonePatterns() (the tables are constant, so this
// only hands them out).
//
// DrvBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask,
//           pbo, pptlBrush, rop4):
//   1. bits = psoSrc ? BitsPerPixelOfFormat(psoSrc->iBitmapFormat) : 0;
//      switch ChooseBlitRoute(rop4, bits):
//        kEngine:  return EngBitBlt(every argument unchanged);
//        kStretch: return TextStretchBlt(psoTrg, psoSrc, ..., prclTrg, source
//                  rectangle StretchSourceRect(*prclTrg, *pptlSrc, source size,
//                  surface24, rop4), no palette, pbo, StretchRopOf(rop4),
//                  kStretchFlagsForBlit);
//        kOneBit:  go on.
//   2. source = BlitSource{{pvScan0, lDelta, sizlBitmap}, SourceColoursOf(the
//      translation vector pulXlate/cEntries, or an empty span)} with a
//      source, else none.
//   3. LookupBrush (brush colour reduction): 0 ends the call with TRUE. A
//      solid colour gives BlitBrush{kSolid, colour}; a hatch (styles 0 to 5)
//      BlitBrush{kPattern, foreground, background, &expanded} with expanded =
//      ExpandBrushPattern(*HatchPattern(style), 1); a pattern brush the same
//      with ExpandBrushPattern(its 16 x 16 bits, *BrushScaleOf(dpi, given
//      width, given height, bits)). Without a brush: BlitBrush{} (kNone).
//   4. sheet = BitmapView{page buffer, row bytes, sheet width, sheet height};
//      placement = CellPlacement{a function calling CellOrigin, the PDEV}.
//   5. Clip: DC_TRIVIAL -> BlitClip{kTrivial}; DC_RECT -> BlitClip{kRect,
//      pco->rclBounds}; DC_COMPLEX -> CLIPOBJ_cEnumStart(CT_RECTANGLES), then
//      for each batch of up to 64 from CLIPOBJ_bEnum, unless the PDEV's abort
//      bit is set: BlitClip{kComplex, {}, the batch}. Each goes to
//      GrayBitBltThroughClip(sheet, placement, *prclTrg, *pptlSrc (or 0, 0),
//      source, ForegroundRop3(rop4), brush, clip); return TRUE.
//
// DrvCopyBits: rop4 = CopyBitsRop4(surface24, GraphicEnhanceModeRop). When
//   UsesTransparentCopy(surface24, GraphicEnhanceModeTransparent, source
//   bits): copy the source into a temporary 24-bit bitmap,
//   PrepareTransparentPass(kBlackenNonWhite), DrvBitBlt with
//   TransparentPassRop4(kBlackenNonWhite); copy again,
//   PrepareTransparentPass(kBlackenWhite), DrvBitBlt with
//   TransparentPassRop4(kBlackenWhite). Otherwise one DrvBitBlt with rop4.
//
// DrvPaint: kind = PaintClipKind(the clip's DC_ kind, iFComplexity ==
//   FC_RECT); target = PaintRect(kind, pco->rclBounds, surface size);
//   DrvBitBlt(no source, pco, pbo, pptlBrushOrg, Rop4FromMix(mix)).
//
// DrvDitherColor: return kDcrHalftone.
#pragma once

#include "raster/blit_clip.h"
#include "raster/blit_decisions.h"
#include "raster/brush_pattern.h"
#include "raster/gray_bitblt.h"
#include "raster/grey_patterns.h"
#include "raster/halftone_matrix.h"
#include "raster/hatch_patterns.h"
#include "raster/raster_types.h"
#include "raster/rop3.h"
#include "raster/rop_codes.h"
#include "raster/transparent_copy.h"
