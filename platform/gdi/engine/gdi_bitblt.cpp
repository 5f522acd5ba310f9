// EngBitBlt and EngCopyBits: the engine's general bit-block transfer.
#include <vector>

#include "errno_map.h"
#include "gdi_brush.h"
#include "gdi_clip.h"
#include "gdi_pixels.h"
#include "gdi_rop.h"
#include "gdi_xlate.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi::internal {
namespace {

BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Positive remainder: brush and pattern coordinates repeat to the left and
// above the origin too.
LONG Wrap(long long value, LONG size) {
  long long r = value % size;
  return static_cast<LONG>(r < 0 ? r + size : r);
}

// The source pixels of one call, read before anything is written: a blit
// within one surface then reads the picture as it was.
class SourceReader {
 public:
  SourceReader(const PixelView& view, const RECTL& area, bool snapshot) : view_(view), area_(area) {
    if (!snapshot) return;
    copy_.reserve(static_cast<std::size_t>(area.right - area.left) * static_cast<std::size_t>(area.bottom - area.top));
    for (LONG y = area.top; y < area.bottom; ++y) {
      for (LONG x = area.left; x < area.right; ++x) copy_.push_back(view.Get(x, y));
    }
    copied_ = true;
  }
  ULONG operator()(LONG x, LONG y) const {
    if (!copied_) return view_.Get(x, y);
    return copy_[static_cast<std::size_t>(y - area_.top) * static_cast<std::size_t>(area_.right - area_.left) +
                 static_cast<std::size_t>(x - area_.left)];
  }

 private:
  PixelView view_;
  RECTL area_;
  std::vector<ULONG> copy_;
  bool copied_ = false;
};

BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  auto target = PixelView::Of(psoTrg);
  if (!target || !prclTrg || prclTrg->left > prclTrg->right || prclTrg->top > prclTrg->bottom) return Refuse();
  auto foreground = static_cast<BYTE>(rop4 & 0xFF);
  auto background = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  bool masked = foreground != background;
  bool uses_source = RopUsesSource(foreground) || RopUsesSource(background);
  bool uses_pattern = RopUsesPattern(foreground) || RopUsesPattern(background);

  // What may be drawn: the target rectangle, on the surface, where the
  // source and the mask have pixels.
  RECTL area = Intersect(*prclTrg, target->bounds());
  std::optional<PixelView> source;
  POINTL source_shift{0, 0};  // source point = target point + shift
  if (uses_source) {
    source = PixelView::Of(psoSrc);
    if (!source || !pptlSrc) return Refuse();
    source_shift = {pptlSrc->x - prclTrg->left, pptlSrc->y - prclTrg->top};
    area = Intersect(area, Offset(source->bounds(), -source_shift.x, -source_shift.y));
  }
  std::optional<PixelView> mask;
  POINTL mask_shift{0, 0};
  if (masked) {
    // The engine's brushes carry no mask of their own to fall back on.
    mask = PixelView::Of(psoMask);
    if (!mask || mask->bits_per_pixel() != 1 || !pptlMask) return Refuse();
    mask_shift = {pptlMask->x - prclTrg->left, pptlMask->y - prclTrg->top};
    area = Intersect(area, Offset(mask->bounds(), -mask_shift.x, -mask_shift.y));
  }
  ULONG solid = 0;
  std::optional<BrushPattern> pattern;
  POINTL brush_origin = pptlBrush ? *pptlBrush : POINTL{0, 0};
  if (uses_pattern) {
    if (!pbo) return Refuse();
    if (pbo->iSolidColor != BRUSHOBJ_NOT_SOLID) {
      solid = pbo->iSolidColor;
    } else {
      pattern = PatternOf(pbo);
      if (!pattern || pattern->width <= 0 || pattern->height <= 0) return Refuse();
    }
  }
  auto parts = ClipTarget(pco, area);
  if (!parts) return Refuse();
  if (parts->empty()) return TRUE;

  std::optional<SourceReader> read_source;
  if (source) {
    RECTL span = (*parts)[0];
    for (const RECTL& r : *parts) {
      span = {std::min(span.left, r.left), std::min(span.top, r.top), std::max(span.right, r.right),
              std::max(span.bottom, r.bottom)};
    }
    bool same_memory = psoSrc->pvScan0 == psoTrg->pvScan0;
    read_source.emplace(*source, Offset(span, source_shift.x, source_shift.y), same_memory);
  }
  Translator translate(pxlo);
  ULONG keep = target->value_mask();

  for (const RECTL& part : *parts) {
    for (LONG y = part.top; y < part.bottom; ++y) {
      for (LONG x = part.left; x < part.right; ++x) {
        ULONG d = target->Get(x, y);
        ULONG s = read_source ? translate((*read_source)(x + source_shift.x, y + source_shift.y)) : 0;
        ULONG p = solid;
        if (pattern) {
          LONG px = Wrap(static_cast<long long>(x) - brush_origin.x, pattern->width);
          LONG py = Wrap(static_cast<long long>(y) - brush_origin.y, pattern->height);
          p = (*pattern->values)[static_cast<std::size_t>(py) * static_cast<std::size_t>(pattern->width) +
                                 static_cast<std::size_t>(px)];
        }
        BYTE rop = foreground;
        if (masked && mask->Get(x + mask_shift.x, y + mask_shift.y) == 0) rop = background;
        target->Set(x, y, ApplyRop3(rop, p, s, d) & keep);
      }
    }
  }
  return TRUE;
}

}  // namespace
}  // namespace platform::gdi::internal

extern "C" {

BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                      ROP4 rop4) {
  return platform::internal::GuardExport<BOOL>(FALSE, [&] {
    return platform::gdi::internal::BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                                           pptlBrush, rop4);
  });
}

BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

}  // extern "C"
