// DrvPaint: a fill of the clip region with a brush and a mix, drawn as a
// DrvBitBlt without a source over the clip's bounds (or the whole surface).
#include "driver_hooks.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "raster/raster_engine.h"

namespace harlune {
namespace {

raster::ClipKind ClipKindOf(const CLIPOBJ* clip) {
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return raster::ClipKind::kTrivial;
  return clip->iDComplexity == DC_RECT ? raster::ClipKind::kRect : raster::ClipKind::kComplex;
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (ValidatePdev(pso) == nullptr) return FALSE;
  const raster::ClipKind kind =
      raster::PaintClipKind(ClipKindOf(pco), pco != nullptr && pco->iFComplexity == FC_RECT);
  const raster::RasterRect bounds =
      pco != nullptr ? raster::RasterRect{pco->rclBounds.left, pco->rclBounds.top, pco->rclBounds.right,
                                          pco->rclBounds.bottom}
                     : raster::RasterRect{};
  const raster::RasterRect r = raster::PaintRect(kind, bounds, pso->sizlBitmap.cx, pso->sizlBitmap.cy);
  RECTL target{r.left, r.top, r.right, r.bottom};

  // A clip that fills its bounds is drawn as a rectangle clip: the engine's
  // CLIPOBJ is left alone and a copy carries the simpler kind.
  // (A mask ROP4 goes to the engine, which gets its own CLIPOBJ.)
  const ULONG rop4 = raster::Rop4FromMix(mix);
  CLIPOBJ as_rect{};
  CLIPOBJ* clip = pco;
  if (pco != nullptr && kind == raster::ClipKind::kRect && pco->iDComplexity != DC_RECT && !raster::IsMaskRop4(rop4)) {
    as_rect = *pco;
    as_rect.iDComplexity = DC_RECT;
    clip = &as_rect;
  }
  return DrvBitBlt(pso, nullptr, nullptr, clip, nullptr, &target, nullptr, nullptr, pbo, pptlBrushOrg, rop4);
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  try {
    return harlune::Paint(pso, pco, pbo, pptlBrushOrg, mix);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
