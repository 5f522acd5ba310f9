// The surface origin of the path hooks: the first scan line the engine draws
// from, moved into the current page's N-up cell so that the engine's own
// drawing lands in the cell.
#pragma once

#include "pdev.h"
#include "platform/gdi/winddi.h"

namespace harlune {

// MoveSurfaceOriginIntoCell points `surface.pvScan0` at row y, byte
// (x + 4) / 8 of the page buffer, where (x, y) is the cell origin of page
// point (0, 0), and keeps that offset in the PDEV. It is worked out from the
// page buffer every time, so two moves never add up. Without a page buffer,
// or for an offset the buffer cannot hold, nothing moves (offset 0). Returns
// what pvScan0 was, for the caller that puts it back.
PVOID MoveSurfaceOriginIntoCell(PDEV& pdev, SURFOBJ& surface);

}  // namespace harlune
