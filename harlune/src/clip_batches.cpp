// Complex clips, a batch at a time.
#include "clip_batches.h"

#include <algorithm>

#include "platform/gdi/engine.h"

namespace harlune {

bool PdevAborting(PDEV& pdev, SURFOBJ* surface) {
  if (EngCheckAbort(surface)) pdev.flags |= kPdevAbortFlag;
  return (pdev.flags & kPdevAbortFlag) != 0;
}

bool ForEachClipBatch(CLIPOBJ* clip, const std::function<bool()>& aborted,
                      const std::function<bool(std::span<const RECTL>)>& draw) {
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  bool more = true;
  while (more) {
    if (aborted()) return false;
    ClipBatch batch;
    more = CLIPOBJ_bEnum(clip, sizeof(batch), reinterpret_cast<ULONG*>(&batch)) != FALSE;
    if (!draw(std::span<const RECTL>(batch.arcl, std::min(batch.c, kClipBatchRects)))) return false;
  }
  return true;
}

}  // namespace harlune
