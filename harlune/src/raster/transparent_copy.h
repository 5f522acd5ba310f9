// The two passes of a copy that is transparent for white (DrvCopyBits with
// GraphicEnhanceModeTransparent and a 24-bit source).
//
// Pass 1 blackens every pixel of a copy of the source that is not pure white
// and ANDs it into the page: the picture's shape turns black, white leaves
// the page alone. Pass 2 blackens the pure white pixels of a fresh copy and
// ORs it into the page: the picture's grey lands on the black shape, and
// black (the former white) again leaves the page alone. So white areas of
// the picture let earlier drawing show through.
#pragma once

#include "platform/base/types.h"
#include "raster/rop_codes.h"

namespace harlune::raster {

// Bitmap24View is a 24-bit bitmap (bytes blue, green, red per pixel); row y
// starts at bits + y * stride, |stride| at least 3 x width.
struct Bitmap24View {
  BYTE* bits = nullptr;
  LONG stride = 0;
  LONG width = 0;
  LONG height = 0;
};

enum class TransparentPass {
  kBlackenNonWhite,  // pass 1, drawn with ROP4 0x8888 (source AND destination)
  kBlackenWhite,     // pass 2, drawn with ROP4 0xEEEE (source OR destination)
};

constexpr ULONG TransparentPassRop4(TransparentPass pass) {
  return pass == TransparentPass::kBlackenNonWhite ? kRop4SrcAnd : kRop4SrcPaint;
}

// PrepareTransparentPass rewrites the copy in `bitmap` for `pass`. Returns
// false, changing nothing, when the view cannot be addressed.
bool PrepareTransparentPass(const Bitmap24View& bitmap, TransparentPass pass);

}  // namespace harlune::raster
