// GrayBitBlt: the 1-bit blit every drawing hook ends in.
//
// For each destination byte of a rectangle of the sheet bitmap it builds
//   - the source byte: the 1-bit source pixels aligned to the destination
//     bits, each replaced by the bit of its colour's grey pattern at the
//     destination position (colour 1 for a 1 bit, colour 0 for a 0 bit);
//   - the pattern byte: 0xFF without a brush; the brush colour's grey pattern
//     for a solid brush; for a hatch or pattern brush the background colour's
//     grey pattern where the brush pattern bit is 1 and the brush colour's
//     where it is 0;
// and combines them with the destination byte through the ROP3 function of
// the blit's code. Bits of the first and last byte of a row that lie outside
// the rectangle keep their old values. Grey patterns and brush patterns are
// addressed by the destination position on the sheet.
#pragma once

#include "platform/base/types.h"
#include "raster/brush_pattern.h"
#include "raster/raster_types.h"

namespace harlune::raster {

// BlitSource is a 1-bit source and the two colours its bits stand for (the
// first two entries of the blit's colour translation, else black and white).
struct BlitSource {
  ConstBitmapView bits;
  ULONG colour0 = kBlack;
  ULONG colour1 = kWhite;
};

enum class BrushKind {
  kNone,     // pattern byte 0xFF
  kSolid,    // the grey pattern of `colour`
  kPattern,  // a hatch or pattern brush: `pattern` chooses between two colours
};

// BlitBrush describes the brush of a blit. For kPattern, `pattern` is the
// brush at its device scale (a hatch at scale 1, a pattern brush as
// ExpandBrushPattern made it); its 0 bits take `colour`, its 1 bits
// `background`.
struct BlitBrush {
  BrushKind kind = BrushKind::kNone;
  ULONG colour = kBlack;
  ULONG background = kWhite;
  const ExpandedBrushPattern* pattern = nullptr;
};

// CellPlacement moves a destination point into the current page's N-up cell
// (the composition's CellOrigin). Without a function the point stays.
struct CellPlacement {
  void (*place)(const void* context, RasterPoint& point) = nullptr;
  const void* context = nullptr;
};

// GrayBitBlt draws the `width` x `height` rectangle whose top left corner is
// `destination` (before the cell placement) from the source rectangle at
// `source_point` (or without a source: source byte 0xFF) with `rop3` and
// `brush`. The rectangle is cut to the sheet bitmap and, with a source, to
// the part that the source bitmap covers, so no byte outside either view is
// read or written. Returns false, drawing nothing, when a view cannot be
// addressed (see IsUsableView) or a pattern brush has no usable pattern; an
// empty rectangle draws nothing and returns true.
bool GrayBitBlt(const BitmapView& sheet, const CellPlacement& placement, RasterPoint destination,
                RasterPoint source_point, LONG width, LONG height, const BlitSource* source, BYTE rop3,
                const BlitBrush& brush);

}  // namespace harlune::raster
