// The N-up border: a black frame around each page placed on a sheet, drawn
// into the sheet's bits just before the sheet is handed over.
#pragma once

#include <span>

#include "pdev.h"

namespace harlune {

// DrawNupFrames frames every page placed so far on the current sheet (with
// booklet output only the current page) around its scaled printable area
// in its cell, `border_width_px` wide, clipped to the bitmap. The bits are
// the sheet, top row first, 1 = white. Nothing happens with the border
// option off.
void DrawNupFrames(const PDEV& pdev, std::span<BYTE> bits, LONG width_px, LONG height_px, LONG stride_bytes);

}  // namespace harlune
