// Nearest-neighbour scaling, shared by EngStretchBlt and the driver host.
#pragma once

#include "gdi_pixels.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi::internal {

// The part `visible` (in target coordinates) of `source_rect` of `source`
// scaled onto `target_rect`, as an image of visible's size in the source's
// format with `palette`. Target pixel i of a row (counted from the target
// rectangle's left) takes source column left + ((2i + 1) * width) / (2 *
// target width): the source pixel under the target pixel's centre; rows
// alike. A mirrored axis counts i from the other end. Samples outside the
// source are taken from its nearest edge.
Bitmap ScaleNearest(const PixelView& source, const RECTL& source_rect, const RECTL& target_rect, bool mirror_x,
                    bool mirror_y, const RECTL& visible, const std::vector<COLORREF>& palette);

}  // namespace platform::gdi::internal
