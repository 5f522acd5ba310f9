// TextStretchBlt: the scaler's entry for the driver's own callers. The
// bit-block transfer hook hands it colour sources, the text output its
// glyph images; it works like DrvStretchBlt with its own palette, brush,
// ROP and flags.
#pragma once

#include "platform/gdi/winddi.h"

namespace harlune {

// Flags of TextStretchBlt.
inline constexpr ULONG kStretchTransparentZeroBits = 0x00000001u;  // 0-bits of a 1-bit source leave the page
inline constexpr ULONG kStretchWithoutPalette = 0x80000000u;       // go on without translation or palette

// `palette` is a two-colour palette (null: none) used when `pxlo` is null;
// `rop` carries the ROP3 in bits 16 to 23; `brush` is used when its solid
// colour is not 0xFFFFFFFF. The psoMask, pca, pptlMask and iMode arguments
// are only handed on when the call goes to the engine.
BOOL TextStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                    ULONG iMode, const ULONG* palette, BRUSHOBJ* brush, ULONG rop, ULONG flags);

}  // namespace harlune
