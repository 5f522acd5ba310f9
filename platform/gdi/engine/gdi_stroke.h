// The pixels a stroked path covers: cosmetic one-pixel lines and geometric
// wide lines, before colour and clip.
#pragma once

#include "gdi_path_fill.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi::internal {

// Where a stroke is drawn: only rows and columns inside `limit` are kept.
void StrokeCosmetic(const Path& path, const RECTL& limit, Coverage& coverage);
// `width_px` > 0; iJoin and iEndCap as LINEATTRS gives them (a miter join is
// drawn as a bevel).
void StrokeGeometric(const Path& path, double width_px, ULONG join, ULONG end_cap, const RECTL& limit,
                     Coverage& coverage);

}  // namespace platform::gdi::internal
