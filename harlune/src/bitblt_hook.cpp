// DrvBitBlt: every bit-block transfer onto the sheet. Mask operations go to
// the engine whole, colour sources to the scaler, and everything else (a
// 1-bit source or none) through the driver's own 1-bit blit, clip piece by
// clip piece, into the current page's N-up cell.
#include <array>
#include <optional>
#include <span>

#include "brush_lookup.h"
#include "clip_batches.h"
#include "driver_hooks.h"
#include "pdev_cell_placement.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "raster/raster_engine.h"
#include "text_stretch_blt.h"

namespace harlune {
namespace {

using raster::BlitBrush;
using raster::BrushKind;


raster::RasterRect ToRaster(const RECTL& r) { return {r.left, r.top, r.right, r.bottom}; }

// The sheet bitmap as the page geometry laid it out.
raster::BitmapView SheetViewOf(const PDEV& pdev) {
  const PageGeometry& g = pdev.page.geometry;
  return {pdev.page_bitmap, g.row_bytes, g.bitmap_width_px, g.bitmap_height_px};
}

void PlaceInCell(const void* context, raster::RasterPoint& point) {
  // NB: CellOriginOf may record the job's kept centring in the PDEV the
  // first time; the PDEV is the hook's own, so that write is wanted.
  PDEV& pdev = *const_cast<PDEV*>(static_cast<const PDEV*>(context));
  const POINTL placed = CellOriginOf(pdev, POINTL{point.x, point.y});
  point = {placed.x, placed.y};
}

// The 16 x 16 form of a realized pattern: the stored pattern repeated (or
// cut) to 16 x 16 pixels.
raster::BrushPattern16 Pattern16Of(const RealizedBrush& brush) {
  raster::BrushPattern16 out{};
  const BYTE* bits = PatternBitsOf(brush);
  for (int y = 0; y < raster::kBrushRows; ++y) {
    const BYTE* row = bits + static_cast<std::ptrdiff_t>(y % brush.height) * brush.stride;
    for (int x = 0; x < 16; ++x) {
      const LONG px = x % brush.width;
      if (((row[px / 8] >> (7 - px % 8)) & 1) != 0) out[static_cast<std::size_t>(2 * y + x / 8)] |= static_cast<BYTE>(0x80u >> (x % 8));
    }
  }
  return out;
}

// BlitBrushOf turns what LookupBrush found into the 1-bit blit's brush;
// nothing when the brush cannot be drawn (then the blit draws nothing).
std::optional<BlitBrush> BlitBrushOf(const PDEV& pdev, BRUSHOBJ* brush, ULONG rop4,
                                     raster::ExpandedBrushPattern& expanded) {
  ULONG colour = 0;
  const RealizedBrush* realized = nullptr;
  if (LookupBrush(pdev, brush, colour, realized, rop4) == kBrushNotRealized) return std::nullopt;
  if (brush == nullptr) return BlitBrush{};
  if (realized == nullptr) return BlitBrush{BrushKind::kSolid, colour, raster::kWhite, nullptr};
  // The record is read back from memory the engine hands over: its pattern
  // must be addressable before a single row is read.
  if (realized->width <= 0 || realized->height <= 0 || realized->stride < raster::RowBytesOf(realized->width)) {
    return std::nullopt;
  }
  if (IsHatchBrush(*realized)) {
    // The driver's own hatch at its own size: the lines (0 bits) take the
    // brush's foreground colour, the rest its background.
    const auto hatch = raster::HatchPattern(realized->hatch);
    const auto grown = hatch ? raster::ExpandBrushPattern(*hatch, 1) : std::nullopt;
    if (!grown) return std::nullopt;
    expanded = *grown;
    return BlitBrush{BrushKind::kPattern, realized->foreground, realized->background, &expanded};
  }
  // A pattern brush: each bit shows the colour it stands for, 1 bits the
  // foreground (index 1 of the pattern's colours), 0 bits the background.
  raster::BuildHalftonePatterns();
  const raster::BrushPattern16 pattern = Pattern16Of(*realized);
  const auto scale = raster::BrushScaleOf(static_cast<ULONG>(pdev.page.geometry.dpi), realized->given_width,
                                          realized->given_height, pattern);
  const auto grown = scale ? raster::ExpandBrushPattern(pattern, *scale) : std::nullopt;
  if (!grown) return std::nullopt;
  expanded = *grown;
  return BlitBrush{BrushKind::kPattern, realized->background, realized->foreground, &expanded};
}

raster::BlitSource SourceOf(SURFOBJ& source, XLATEOBJ* xlate) {
  std::span<const ULONG> translation;
  if (xlate != nullptr && xlate->pulXlate != nullptr) translation = {xlate->pulXlate, xlate->cEntries};
  const raster::SourceColours colours = raster::SourceColoursOf(translation);
  return {{static_cast<const BYTE*>(source.pvScan0), source.lDelta, source.sizlBitmap.cx, source.sizlBitmap.cy},
          colours.colour0,
          colours.colour1};
}

// DrawThroughClip draws the target through the CLIPOBJ's kind: the target,
// the target cut to the bounds, or each enumerated rectangle, a batch at a
// time. False when a piece could not be drawn or the job is aborted.
bool DrawThroughClip(PDEV& pdev, SURFOBJ* surface, CLIPOBJ* clip, const raster::RasterRect& target,
                     raster::RasterPoint source_point, const raster::BlitSource* source, BYTE rop3,
                     const BlitBrush& brush) {
  const raster::BitmapView sheet = SheetViewOf(pdev);
  const raster::CellPlacement placement{&PlaceInCell, &pdev};
  const BYTE kind = clip == nullptr ? DC_TRIVIAL : clip->iDComplexity;
  if (kind == DC_TRIVIAL || kind == DC_RECT) {
    raster::BlitClip simple{kind == DC_RECT ? raster::ClipKind::kRect : raster::ClipKind::kTrivial,
                            kind == DC_RECT ? ToRaster(clip->rclBounds) : raster::RasterRect{}, {}};
    return raster::GrayBitBltThroughClip(sheet, placement, target, source_point, source, rop3, brush, simple);
  }
  return ForEachClipBatch(
      clip, [&] { return PdevAborting(pdev, surface); },
      [&](std::span<const RECTL> batch) {
        std::array<raster::RasterRect, kClipBatchRects> rects{};
        for (std::size_t i = 0; i < batch.size(); ++i) rects[i] = ToRaster(batch[i]);
        const raster::BlitClip complex{raster::ClipKind::kComplex, {}, std::span(rects.data(), batch.size())};
        return raster::GrayBitBltThroughClip(sheet, placement, target, source_point, source, rop3, brush, complex);
      });
}

BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  PDEV* pdev = ValidatePdev(psoTrg);
  if (pdev == nullptr) return FALSE;
  pdev->page.page_drawn = true;
  if (prclTrg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  int source_bits = 0;
  if (psoSrc != nullptr) {
    const auto bits = raster::BitsPerPixelOfFormat(psoSrc->iBitmapFormat);
    source_bits = bits ? *bits : -1;
  }
  const raster::BlitRoute route = raster::ChooseBlitRoute(rop4, source_bits);
  if (route == raster::BlitRoute::kEngine) {
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  }
  if (source_bits < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const raster::RasterPoint source_point = pptlSrc != nullptr ? raster::RasterPoint{pptlSrc->x, pptlSrc->y}
                                                              : raster::RasterPoint{};
  const raster::RasterRect target = ToRaster(*prclTrg);
  if (route == raster::BlitRoute::kStretch) {
    const raster::RasterRect s = raster::StretchSourceRect(target, source_point, psoSrc->sizlBitmap.cx,
                                                           psoSrc->sizlBitmap.cy, pdev->surface24, rop4);
    RECTL source_rect{s.left, s.top, s.right, s.bottom};
    return TextStretchBlt(psoTrg, psoSrc, psoMask, pco, pxlo, nullptr, nullptr, prclTrg, &source_rect, pptlMask, 0,
                          nullptr, pbo, raster::StretchRopOf(rop4), raster::kStretchFlagsForBlit);
  }

  std::optional<raster::BlitSource> source;
  if (psoSrc != nullptr) source = SourceOf(*psoSrc, pxlo);
  raster::ExpandedBrushPattern expanded;
  const auto brush = BlitBrushOf(*pdev, pbo, rop4, expanded);
  if (!brush) return TRUE;  // a brush that cannot be realized draws nothing
  return DrawThroughClip(*pdev, psoTrg, pco, target, source_point, source ? &*source : nullptr,
                         raster::ForegroundRop3(rop4), *brush)
             ? TRUE
             : FALSE;
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                 ROP4 rop4) {
  try {
    return harlune::BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
