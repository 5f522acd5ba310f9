// Pixel rewriting for the transparent copy.
#include "raster/transparent_copy.h"

#include <cstdint>

namespace harlune::raster {

bool PrepareTransparentPass(const Bitmap24View& bitmap, TransparentPass pass) {
  if (bitmap.width < 0 || bitmap.height < 0) return false;
  if (bitmap.width == 0 || bitmap.height == 0) return true;
  const std::int64_t stride = bitmap.stride < 0 ? -static_cast<std::int64_t>(bitmap.stride) : bitmap.stride;
  if (bitmap.bits == nullptr || stride < 3 * static_cast<std::int64_t>(bitmap.width)) return false;

  const bool blacken_white = pass == TransparentPass::kBlackenWhite;
  for (std::int64_t y = 0; y < bitmap.height; ++y) {
    BYTE* pixel = bitmap.bits + y * static_cast<std::int64_t>(bitmap.stride);
    for (LONG x = 0; x < bitmap.width; ++x, pixel += 3) {
      const bool white = pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF;
      if (white == blacken_white) pixel[0] = pixel[1] = pixel[2] = 0;
    }
  }
  return true;
}

}  // namespace harlune::raster
