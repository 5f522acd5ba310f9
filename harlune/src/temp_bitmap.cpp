// The temporary engine bitmap and rectangle intersection.
#include "temp_bitmap.h"

#include <algorithm>

#include "platform/gdi/engine.h"
#include "raster/blit_decisions.h"

namespace harlune {

TempEngineBitmap::TempEngineBitmap(SIZEL size, ULONG format, HDEV device, void* bits) {
  const auto bits_per_pixel = raster::BitsPerPixelOfFormat(format);
  if (!bits_per_pixel || size.cx <= 0 || size.cy <= 0) return;
  const ULONG bpp = static_cast<ULONG>(*bits_per_pixel);
  const LONG row_bytes = static_cast<LONG>((static_cast<ULONG>(size.cx) * bpp + 31) / 32 * 4);
  bitmap_ = EngCreateBitmap(size, row_bytes, format, BMF_TOPDOWN, bits);
  if (bitmap_ == nullptr) return;
  if (device != nullptr && !EngAssociateSurface(reinterpret_cast<HSURF>(bitmap_), device, 0)) {
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
    bitmap_ = nullptr;
    return;
  }
  surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
  if (surface_ == nullptr) {
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
    bitmap_ = nullptr;
  }
}

TempEngineBitmap::~TempEngineBitmap() {
  if (surface_ != nullptr) EngUnlockSurface(surface_);
  if (bitmap_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
}

BOOL IntersectRect(RECTL& rect, const RECTL& bounds) {
  rect.left = std::max(rect.left, bounds.left);
  rect.top = std::max(rect.top, bounds.top);
  rect.right = std::min(rect.right, bounds.right);
  rect.bottom = std::min(rect.bottom, bounds.bottom);
  return rect.left < rect.right && rect.top < rect.bottom ? TRUE : FALSE;
}

}  // namespace harlune
