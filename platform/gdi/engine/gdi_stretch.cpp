// Scaling: nearest-neighbour resampling and EngStretchBlt.
#include "gdi_stretch.h"

#include <algorithm>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi::internal {
namespace {

// Source coordinate of target step i of `count` over the source span
// [first, first + length), mirrored when asked, kept inside [0, limit).
LONG Sample(LONG i, LONG count, LONG first, LONG length, bool mirror, LONG limit) {
  LONG step = mirror ? count - 1 - i : i;
  long long offset = ((2LL * step + 1) * length) / (2LL * count);
  long long at = first + offset;
  return static_cast<LONG>(std::clamp<long long>(at, 0, limit - 1));
}

}  // namespace

Bitmap ScaleNearest(const PixelView& source, const RECTL& source_rect, const RECTL& target_rect, bool mirror_x,
                    bool mirror_y, const RECTL& visible, const std::vector<COLORREF>& palette) {
  LONG width = visible.right - visible.left;
  LONG height = visible.bottom - visible.top;
  Bitmap image = Bitmap::Blank(source.format(), width, height, palette);
  PixelView rows = PixelView::OverRows(image.bits.data(), static_cast<std::ptrdiff_t>(image.row_bytes()), width,
                                       height, image.format);
  LONG target_width = target_rect.right - target_rect.left;
  LONG target_height = target_rect.bottom - target_rect.top;
  LONG source_width = source_rect.right - source_rect.left;
  LONG source_height = source_rect.bottom - source_rect.top;
  std::vector<LONG> columns(static_cast<std::size_t>(width));
  for (LONG x = 0; x < width; ++x) {
    columns[static_cast<std::size_t>(x)] = Sample(visible.left + x - target_rect.left, target_width, source_rect.left,
                                                  source_width, mirror_x, source.width());
  }
  for (LONG y = 0; y < height; ++y) {
    LONG sy = Sample(visible.top + y - target_rect.top, target_height, source_rect.top, source_height, mirror_y,
                     source.height());
    for (LONG x = 0; x < width; ++x) rows.Set(x, y, source.Get(columns[static_cast<std::size_t>(x)], sy));
  }
  return image;
}

}  // namespace platform::gdi::internal

extern "C" BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                     RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  using namespace platform::gdi;
  using namespace platform::gdi::internal;
  (void)pca;  // colour adjustment is carried, not applied
  (void)pptlHTOrg;
  (void)pptlMask;
  (void)iMode;  // every mode samples the nearest pixel
  if (psoMask) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto target = PixelView::Of(psoDest);
  auto source = PixelView::Of(psoSrc);
  if (!target || !source || !prclDest || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    // A rectangle given backwards mirrors the image along that axis.
    RECTL dest = *prclDest;
    RECTL src = *prclSrc;
    bool mirror_x = (dest.left > dest.right) != (src.left > src.right);
    bool mirror_y = (dest.top > dest.bottom) != (src.top > src.bottom);
    if (dest.left > dest.right) std::swap(dest.left, dest.right);
    if (dest.top > dest.bottom) std::swap(dest.top, dest.bottom);
    if (src.left > src.right) std::swap(src.left, src.right);
    if (src.top > src.bottom) std::swap(src.top, src.bottom);
    if (IsEmpty(dest) || IsEmpty(src)) return TRUE;
    // Only the part that can show is resampled.
    RECTL visible = Intersect(dest, target->bounds());
    if (pco && pco->iDComplexity != DC_TRIVIAL) visible = Intersect(visible, pco->rclBounds);
    if (IsEmpty(visible)) return TRUE;
    Bitmap scaled = ScaleNearest(*source, src, dest, mirror_x, mirror_y, visible, {});
    auto bitmap = EngineBitmap::Create(scaled);
    if (!bitmap) return FALSE;
    POINTL origin{0, 0};
    return EngBitBlt(psoDest, bitmap->surface(), nullptr, pco, pxlo, &visible, &origin, nullptr, nullptr, nullptr,
                     0xCCCC);
  });
}
