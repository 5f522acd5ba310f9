// DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath. A stroke is drawn by
// the engine into a 1-bit mask over the PDEV's stroke mask buffer and then
// combined with the page by the driver's own blit; fills are left to the
// engine, which comes back through DrvPaint and DrvBitBlt.
#include <cstddef>
#include <cstring>

#include "driver_hooks.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "raster/raster_engine.h"
#include "surface_origin.h"
#include "temp_bitmap.h"

namespace harlune {
namespace {

constexpr ULONG kWhiteColour = 0xFFFFFF;

// The mask's two colours: index 0 black, index 1 white.
constexpr ULONG kMaskPalette[2] = {0x000000, 0xFFFFFF};

// How a stroke's brush reaches the mask: a black stroke is drawn into a
// white mask that is ANDed with the page, a white (or patterned) stroke into
// a black mask that is ORed with it.
struct StrokeInk {
  BYTE mask_fill;
  ULONG combine_rop4;
};
constexpr StrokeInk kBlackInk{0xFF, raster::kRop4SrcAnd};
constexpr StrokeInk kLightInk{0x00, raster::kRop4SrcPaint};

// Puts a brush's solid colour and a surface's first scan line back however
// the stroke ends.
class StrokeRestore {
 public:
  StrokeRestore(SURFOBJ& surface, PVOID scan0, BRUSHOBJ* brush)
      : surface_(surface), scan0_(scan0), brush_(brush), colour_(brush != nullptr ? brush->iSolidColor : 0) {}
  ~StrokeRestore() {
    surface_.pvScan0 = scan0_;
    if (brush_ != nullptr) brush_->iSolidColor = colour_;
  }
  StrokeRestore(const StrokeRestore&) = delete;
  StrokeRestore& operator=(const StrokeRestore&) = delete;

 private:
  SURFOBJ& surface_;
  PVOID scan0_;
  BRUSHOBJ* brush_;
  ULONG colour_;
};

// ReduceStrokeBrush makes every solid colour but white black (index 0) and
// says which ink the stroke is.
StrokeInk ReduceStrokeBrush(BRUSHOBJ* brush) {
  if (brush == nullptr) return kBlackInk;
  if (brush->iSolidColor == BRUSHOBJ_NOT_SOLID || brush->iSolidColor == kWhiteColour) return kLightInk;
  brush->iSolidColor = 0;
  return kBlackInk;
}

// The rectangle the mask is combined over: the clip's bounds (the whole
// surface without a clip) cut to the surface.
bool CombineBoundsOf(const SURFOBJ& surface, const CLIPOBJ* clip, RECTL& bounds) {
  const RECTL whole{0, 0, surface.sizlBitmap.cx, surface.sizlBitmap.cy};
  bounds = clip != nullptr && clip->iDComplexity != DC_TRIVIAL ? clip->rclBounds : whole;
  return IntersectRect(bounds, whole) != FALSE;
}

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix) {
  PDEV* pdev = ValidatePdev(pso);
  if (pdev == nullptr) return FALSE;
  pdev->page.page_drawn = true;
  if (raster::Rop3FromR2(mix & 0xFF) == raster::kRop3Nop) return TRUE;

  StrokeRestore restore(*pso, MoveSurfaceOriginIntoCell(*pdev, *pso), pbo);

  // The mask covers the surface; its rows must fit the buffer made for it.
  const SIZEL size = pso->sizlBitmap;
  if (size.cx <= 0 || size.cy <= 0 || pdev->stroke_mask == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Engine bitmaps pad their rows to 4 bytes.
  const std::size_t mask_row_bytes = (static_cast<std::size_t>(size.cx) + 31) / 32 * 4;
  const std::size_t mask_bytes = mask_row_bytes * static_cast<std::size_t>(size.cy);
  if (pdev->page.geometry.bitmap_bytes <= 0 || mask_bytes > static_cast<std::size_t>(pdev->page.geometry.bitmap_bytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TempEngineBitmap mask(size, BMF_1BPP, pdev->engine_device, pdev->stroke_mask);
  if (mask.surface() == nullptr) return FALSE;

  const StrokeInk ink = ReduceStrokeBrush(pbo);
  std::memset(pdev->stroke_mask, ink.mask_fill, mask_bytes);
  if (!EngStrokePath(mask.surface(), ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix)) return FALSE;

  RECTL bounds{};
  if (!CombineBoundsOf(*pso, pco, bounds)) return TRUE;  // the clip leaves nothing of the page
  CLIPOBJ as_rect{};
  as_rect.rclBounds = bounds;
  as_rect.iDComplexity = DC_RECT;
  as_rect.iFComplexity = FC_RECT;
  ULONG table[2] = {kMaskPalette[0], kMaskPalette[1]};
  XLATEOBJ two_colours{};
  two_colours.flXlate = XO_TABLE;
  two_colours.cEntries = 2;
  two_colours.pulXlate = table;
  POINTL source_point{bounds.left, bounds.top};
  return DrvBitBlt(pso, mask.surface(), nullptr, &as_rect, &two_colours, &bounds, &source_point, nullptr, nullptr,
                   nullptr, ink.combine_rop4);
}

// The engine fills; the page only learns that it was drawn on.
BOOL FillPath(SURFOBJ* pso) {
  PDEV* pdev = ValidatePdev(pso);
  if (pdev == nullptr) return FALSE;
  pdev->page.page_drawn = true;
  return FALSE;
}

// The engine strokes and fills on the surface's own bits, so its first scan
// line is moved into the page's cell and left there for the engine.
BOOL StrokeAndFillPath(SURFOBJ* pso) {
  PDEV* pdev = ValidatePdev(pso);
  if (pdev == nullptr) return FALSE;
  pdev->page.page_drawn = true;
  MoveSurfaceOriginIntoCell(*pdev, *pso);
  return FALSE;
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                     POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  try {
    return harlune::StrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

extern "C" BOOL WINAPI DrvFillPath(SURFOBJ* pso, PATHOBJ* /*ppo*/, CLIPOBJ* /*pco*/, BRUSHOBJ* /*pbo*/,
                                   POINTL* /*pptlBrushOrg*/, MIX /*mix*/, FLONG /*flOptions*/) {
  try {
    return harlune::FillPath(pso);
  } catch (...) {
    return FALSE;
  }
}

extern "C" BOOL WINAPI DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* /*ppo*/, CLIPOBJ* /*pco*/, XFORMOBJ* /*pxo*/,
                                            BRUSHOBJ* /*pboStroke*/, LINEATTRS* /*plineattrs*/, BRUSHOBJ* /*pboFill*/,
                                            POINTL* /*pptlBrushOrg*/, MIX /*mixFill*/, FLONG /*flOptions*/) {
  try {
    return harlune::StrokeAndFillPath(pso);
  } catch (...) {
    return FALSE;
  }
}
