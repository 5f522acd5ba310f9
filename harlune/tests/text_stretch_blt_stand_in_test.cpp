// TEMPORARY, DELETE AT MERGE (together with src/text_stretch_blt_pending.cpp):
// the scaler's TextStretchBlt is written on another branch. Until it is
// merged, the hook tests need a colour source to reach the page, so this
// stand-in hands an unscaled blit to the engine with the ROP3 from bits 16
// to 23. It overrides the weak pending definition in the plug-in's objects.
// The tests that use it (pure black and white 24-bit images) hold for the
// real scaler too.
#include "platform/gdi/winddi.h"
#include "text_stretch_blt.h"

namespace harlune {

BOOL TextStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    COLORADJUSTMENT* /*pca*/, POINTL* /*pptlHTOrg*/, RECTL* prclDest, RECTL* prclSrc,
                    POINTL* /*pptlMask*/, ULONG /*iMode*/, const ULONG* /*palette*/, BRUSHOBJ* brush, ULONG rop,
                    ULONG /*flags*/) {
  if (prclSrc == nullptr) return FALSE;
  const ULONG rop3 = (rop >> 16) & 0xFF;
  POINTL source_point{prclSrc->left, prclSrc->top};
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, &source_point, nullptr, brush, nullptr,
                   rop3 | (rop3 << 8));
}

}  // namespace harlune
