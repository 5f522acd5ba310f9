// The brush lookup every blit and the text output start with.
#include "brush_lookup.h"

#include "raster/raster_types.h"

namespace harlune {

int LookupBrush(const PDEV& /*pdev*/, BRUSHOBJ* brush, ULONG& colour, const RealizedBrush*& realized, ULONG rop4) {
  realized = nullptr;
  if (brush == nullptr) {
    colour = rop4 >= 0x100 && (rop4 & 0xFF) != 0 ? raster::kWhite : raster::kBlack;
    return kBrushColourOrHatch;
  }
  if (brush->iSolidColor != BRUSHOBJ_NOT_SOLID) {
    colour = brush->iSolidColor;
    return kBrushColourOrHatch;
  }
  void* stored = brush->pvRbrush != nullptr ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush);
  if (stored == nullptr) return kBrushNotRealized;
  realized = static_cast<const RealizedBrush*>(stored);
  colour = realized->foreground;
  return IsHatchBrush(*realized) || realized->pattern_brush != 0 ? kBrushColourOrHatch : kBrushOtherPattern;
}

}  // namespace harlune
