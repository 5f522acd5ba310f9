// The enumeration of a complex clip that every drawing hook shares: the
// clip's rectangles in batches of up to 64, the job's abort asked between
// batches.
#pragma once

#include <functional>
#include <span>

#include "pdev.h"
#include "platform/gdi/winddi.h"

namespace harlune {

inline constexpr ULONG kClipBatchRects = 64;

// What CLIPOBJ_bEnum fills: a count and up to 64 rectangles.
struct ClipBatch {
  ULONG c = 0;
  RECTL arcl[kClipBatchRects] = {};
};
NORVANE_RECORD_SIZE(ClipBatch, 1028);
NORVANE_RECORD_OFFSET(ClipBatch, arcl, 4);

// PdevAborting: GDI aborts the job (EngCheckAbort, which then sets the
// PDEV's abort bit), or the bit is already set.
bool PdevAborting(PDEV& pdev, SURFOBJ* surface);

// ForEachClipBatch enumerates the rectangles of a complex clip
// (CT_RECTANGLES, any order) and hands each batch to `draw`. Before each
// batch it asks `aborted`; false when that stopped it or when `draw` failed.
bool ForEachClipBatch(CLIPOBJ* clip, const std::function<bool()>& aborted,
                      const std::function<bool(std::span<const RECTL>)>& draw);

}  // namespace harlune
