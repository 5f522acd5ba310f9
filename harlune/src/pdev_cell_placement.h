// Where the current page of a PDEV lies on its sheet: the drawing hooks move
// their destination into the page's N-up cell with these, the scaler its
// destination rectangle.
#pragma once

#include "pdev.h"

namespace harlune {

// CellOriginOf moves `point` (page pixels) into the current page's cell and
// clips it to the sheet's paper. When the PDEV does not compute its zoom
// factor the point is only clipped. The centring a job with mixed page
// orientations keeps for its portrait pages is stored in the composition
// state the first time: callers that must not change the PDEV pass a copy.
POINTL CellOriginOf(PDEV& pdev, POINTL point);

// CellRectOf moves both corners of `rect` the same way and clips them.
RECTL CellRectOf(PDEV& pdev, RECTL rect);

// CellPlacementOf gives the measurements CellOriginOf places by (the page's
// scaled size, the sheet, the grid and the cell), for the N-up frames.
CellPlacement CellPlacementOf(const PDEV& pdev);

}  // namespace harlune
