// DrvCopyBits: copies onto the sheet as one DrvBitBlt, and under the graphic
// enhanced mode (the 24-bit surface setting) with the configured ROP4 and,
// when asked, transparent for white in two passes over a temporary copy.
#include <cstring>
#include <cstdlib>

#include "driver_hooks.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "raster/raster_engine.h"

namespace harlune {
namespace {

// TemporaryBitmap owns an engine bitmap and its lock.
class TemporaryBitmap {
 public:
  TemporaryBitmap(SIZEL size, ULONG format) {
    handle_ = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr);
    if (handle_ != nullptr) surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
  }
  ~TemporaryBitmap() {
    if (surface_ != nullptr) EngUnlockSurface(surface_);
    if (handle_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  TemporaryBitmap(const TemporaryBitmap&) = delete;
  TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;

  SURFOBJ* surface() const { return surface_; }

 private:
  HBITMAP handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// The rows of a 24-bit surface, top row first.
raster::Bitmap24View View24Of(const SURFOBJ& surface) {
  return {static_cast<BYTE*>(surface.pvScan0), surface.lDelta, surface.sizlBitmap.cx, surface.sizlBitmap.cy};
}

bool HasRows24(const SURFOBJ& surface) {
  return surface.pvScan0 != nullptr && surface.sizlBitmap.cx > 0 && surface.sizlBitmap.cy > 0 &&
         std::abs(static_cast<long long>(surface.lDelta)) >= 3LL * surface.sizlBitmap.cx;
}

// CopyRows24 copies the pixels of `from` into `to`, of the same size.
void CopyRows24(const SURFOBJ& from, const SURFOBJ& to) {
  const auto row_bytes = static_cast<std::size_t>(3) * static_cast<std::size_t>(from.sizlBitmap.cx);
  for (LONG y = 0; y < from.sizlBitmap.cy; ++y) {
    std::memcpy(static_cast<BYTE*>(to.pvScan0) + static_cast<std::ptrdiff_t>(y) * to.lDelta,
                static_cast<const BYTE*>(from.pvScan0) + static_cast<std::ptrdiff_t>(y) * from.lDelta, row_bytes);
  }
}

// TransparentCopy makes the two passes; false when the temporary copy
// cannot be had (the caller then makes one plain blit).
bool TransparentCopy(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target_rect,
                     POINTL* source_point, BOOL& result) {
  if (!HasRows24(*source)) return false;
  TemporaryBitmap copy(source->sizlBitmap, BMF_24BPP);
  SURFOBJ* temp = copy.surface();
  if (temp == nullptr || temp->cjBits != source->cjBits || !HasRows24(*temp)) return false;
  result = TRUE;
  for (const raster::TransparentPass pass :
       {raster::TransparentPass::kBlackenNonWhite, raster::TransparentPass::kBlackenWhite}) {
    CopyRows24(*source, *temp);
    if (!raster::PrepareTransparentPass(View24Of(*temp), pass)) return false;
    if (!DrvBitBlt(target, temp, nullptr, clip, xlate, target_rect, source_point, nullptr, nullptr, nullptr,
                   raster::TransparentPassRop4(pass))) {
      result = FALSE;
      return true;
    }
  }
  return true;
}

BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  SURFOBJ* device = psoDest;
  PDEV* pdev = PdevOfSurface(psoDest);
  if (pdev == nullptr && psoSrc != nullptr && psoSrc->iType == STYPE_DEVICE) {
    device = psoSrc;
    pdev = PdevOfSurface(psoSrc);
  }
  if (pdev == nullptr || psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr) {
    if (pdev != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // NB: the PDEV is validated before anything is drawn, so that a device
  // surface without bits of its own is pointed at the page buffer first
  // (the erase below would otherwise find no bits and fail).
  if (ValidatePdev(device) == nullptr) return FALSE;
  if (pdev->surface24) {
    if (psoSrc->iType != STYPE_BITMAP) {
      pdev->page.page_drawn = true;
      return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFFu);
    }
    if (psoDest->iType != STYPE_DEVICE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  pdev->page.page_drawn = true;

  const RegEntrySettings& reg = pdev->reg_entry;
  const ULONG rop4 = raster::CopyBitsRop4(pdev->surface24, reg.graphic_enhance_mode_rop);
  const auto source_bits = raster::BitsPerPixelOfFormat(psoSrc->iBitmapFormat);
  if (source_bits &&
      raster::UsesTransparentCopy(pdev->surface24, reg.graphic_enhance_mode_transparent, *source_bits)) {
    BOOL result = FALSE;
    if (TransparentCopy(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc, result)) return result;
  }
  return DrvBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, rop4);
}

}  // namespace
}  // namespace harlune

extern "C" BOOL WINAPI DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                   POINTL* pptlSrc) {
  try {
    return harlune::CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
