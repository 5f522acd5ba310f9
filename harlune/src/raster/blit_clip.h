// Clipping of a bit-block transfer: which rectangles of the target are drawn
// for a clip, where the source of each starts, and the blit through a list of
// clip rectangles that the caller supplies.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "platform/base/types.h"
#include "raster/gray_bitblt.h"
#include "raster/raster_types.h"

namespace harlune::raster {

// ClipKind is the clip's complexity, as the engine's CLIPOBJ reports it.
enum class ClipKind {
  kTrivial,  // DC_TRIVIAL: the whole target rectangle
  kRect,     // DC_RECT: the target cut to the clip bounds
  kComplex,  // DC_COMPLEX: the target cut to each enumerated rectangle
};

// BlitClip is a clip as the hook hands it on: the bounds for kRect, and for
// kComplex one batch of enumerated rectangles (the hook enumerates up to 64
// at a time and stops between batches when the job is aborted).
struct BlitClip {
  ClipKind kind = ClipKind::kTrivial;
  RasterRect bounds{};
  std::span<const RasterRect> rectangles{};
};

// kSourceFollowsSimpleClip lists the ROP3 codes whose source point moves with
// a simple (trivial or rectangle) clip; with a complex clip every code's does.
inline constexpr std::array<BYTE, 11> kSourceFollowsSimpleClip = {
    0x11, 0x22, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE,
};
bool SourceFollowsSimpleClip(BYTE rop3);

// BlitPiece is one rectangle to draw and the source point that goes with it.
struct BlitPiece {
  RasterRect rect;
  RasterPoint source;

  constexpr bool operator==(const BlitPiece&) const = default;
};

// ClipBlitPiece cuts `target` to `clip_rect` (ignored for kTrivial) and moves
// the source point by the piece's offset from the target's top left corner
// when the clip is complex or the code is one of kSourceFollowsSimpleClip;
// other codes keep the given source point under a simple clip. Nothing when
// the piece is empty.
std::optional<BlitPiece> ClipBlitPiece(const RasterRect& target, RasterPoint source_point, BYTE rop3, ClipKind kind,
                                       const RasterRect& clip_rect);

// GrayBitBltThroughClip draws `target` through `clip`: one GrayBitBlt for
// each piece that ClipBlitPiece gives (the target itself, the target cut to
// the bounds, or one per rectangle of the batch that meets the target).
// Returns false when a GrayBitBlt refuses its views or brush (the pieces
// before it stay drawn).
bool GrayBitBltThroughClip(const BitmapView& sheet, const CellPlacement& placement, const RasterRect& target,
                           RasterPoint source_point, const BlitSource* source, BYTE rop3, const BlitBrush& brush,
                           const BlitClip& clip);

}  // namespace harlune::raster
