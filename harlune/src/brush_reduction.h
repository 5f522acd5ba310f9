// The driver's own colour reductions of a 24-bit brush pattern to 1 bit
// (Vantor.ini [RegEntry] BrushColorReductionMethod 1 and 2), as pure
// functions over bitmap views. Method 0 is the engine's own copy and lives
// in DrvRealizeBrush.
#pragma once

#include "platform/base/types.h"
#include "raster/raster_types.h"

namespace harlune {

// The three BrushColorReductionMethod values.
inline constexpr WORD kReduceByEngine = 0;
inline constexpr WORD kReduceByThreshold = 1;
inline constexpr WORD kReduceByErrorDiffusion = 2;

// ConstBitmap24View is a read-only 24-bit bitmap: pixels are the bytes
// blue, green, red; row y starts at bits + y * stride, |stride| >= 3 width.
struct ConstBitmap24View {
  const BYTE* bits = nullptr;
  LONG stride = 0;
  LONG width = 0;
  LONG height = 0;
};

// ReduceByThreshold sets a 1-bit pixel (white) where MulDiv(number of 1 bits
// of the pixel's three colour bytes, 100, 24) is at least `threshold_percent`,
// and clears it (black) elsewhere. `target` must be as large as `pattern`.
// Returns false, writing nothing, for views that cannot be addressed.
bool ReduceByThreshold(const ConstBitmap24View& pattern, LONG threshold_percent, const raster::BitmapView& target);

// ReduceByErrorDiffusion turns each pixel's grey (77 red + 151 green + 28
// blue + 128) >> 8 into white (255) or black (0) in row order, handing the
// signed error on to the right (5/16), below left (3/16), below (5/16) and
// below right (3/16), each share truncated towards zero and each neighbour
// kept within 0 to 255. Same views and result as ReduceByThreshold.
bool ReduceByErrorDiffusion(const ConstBitmap24View& pattern, const raster::BitmapView& target);

}  // namespace harlune
