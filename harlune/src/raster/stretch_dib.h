// StretchDIB: the scaler's core. It maps the source rectangle onto the
// destination rectangle of the 1-bit page bitmap by integer stepping (pixel
// repetition when enlarging, dropping when reducing, no filtering),
// thresholds each source colour against the halftone matrix and combines
// the pixels with the page through a ROP3 and an optional grey brush,
// inside a clip rectangle.
#pragma once

#include <span>

#include "platform/base/types.h"
#include "raster/raster_types.h"
#include "raster/stretch_records.h"

namespace harlune::raster {

// The largest width or height the scaler's 16-bit stepping holds.
inline constexpr LONG kStretchMaxExtent = 32767;

// StretchDIB draws source rectangle (xSrc, ySrc, cxSrc, cySrc) onto the
// destination rectangle whose point (xDst, yDst) is its top row when cyDst
// is positive (rows run upward from the bottom row) and its lower edge when
// cyDst is negative (rows run downward). Source rows are counted in memory
// order from the first byte of `source_bits`; `palette` holds 0x00BBGGRR
// entries for indexed sources (empty: a grey ramp). `rop` carries the ROP3
// in bits 16 to 23. Nothing outside `clip` nor outside the page bitmap
// changes, and no byte outside `source_bits` is read.
//
// Returns the number of source rows consumed; -1 when a size is 0 or
// negative, a size exceeds kStretchMaxExtent, the zoom is not positive, the
// destination description cannot be addressed, or the format is not drawn.
int StretchDIB(const StretchDestinationBitmap& destination, const StretchPlacement& placement, const StretchZoom& zoom,
               LONG xDst, LONG yDst, LONG cxDst, LONG cyDst, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
               std::span<const BYTE> source_bits, const StretchSourceHeader& header, ULONG rop,
               const StretchBrush* brush, const StretchOptions* options, RasterRect clip,
               std::span<const ULONG> palette);

// The row paths StretchDIB may take: kChosen draws through the fast row
// path wherever it applies, kGeneral always through the format's per-pixel
// row driver. Both give the same pages; tests hold them to that.
enum class StretchRowPath { kChosen, kGeneral };
int StretchDIBOnPath(StretchRowPath path, const StretchDestinationBitmap& destination,
                     const StretchPlacement& placement, const StretchZoom& zoom, LONG xDst, LONG yDst, LONG cxDst,
                     LONG cyDst, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc, std::span<const BYTE> source_bits,
                     const StretchSourceHeader& header, ULONG rop, const StretchBrush* brush,
                     const StretchOptions* options, RasterRect clip, std::span<const ULONG> palette);

}  // namespace harlune::raster
