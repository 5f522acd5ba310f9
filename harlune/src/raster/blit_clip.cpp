// Clip pieces of a blit and the blit through them.
#include "raster/blit_clip.h"

#include <algorithm>
#include <cstdint>

namespace harlune::raster {
namespace {

bool DrawPiece(const BitmapView& sheet, const CellPlacement& placement, const BlitPiece& piece,
               const BlitSource* source, BYTE rop3, const BlitBrush& brush) {
  const std::int64_t width = static_cast<std::int64_t>(piece.rect.right) - piece.rect.left;
  const std::int64_t height = static_cast<std::int64_t>(piece.rect.bottom) - piece.rect.top;
  return GrayBitBlt(sheet, placement, {piece.rect.left, piece.rect.top}, piece.source, SaturateToLong(width),
                    SaturateToLong(height), source, rop3, brush);
}

}  // namespace

bool SourceFollowsSimpleClip(BYTE rop3) {
  return std::find(kSourceFollowsSimpleClip.begin(), kSourceFollowsSimpleClip.end(), rop3) !=
         kSourceFollowsSimpleClip.end();
}

std::optional<BlitPiece> ClipBlitPiece(const RasterRect& target, RasterPoint source_point, BYTE rop3, ClipKind kind,
                                       const RasterRect& clip_rect) {
  if (target.IsEmpty()) return std::nullopt;
  if (kind == ClipKind::kTrivial) return BlitPiece{target, source_point};
  BlitPiece piece{};
  if (!IntersectRects(target, clip_rect, piece.rect)) return std::nullopt;
  piece.source = source_point;
  if (kind == ClipKind::kComplex || SourceFollowsSimpleClip(rop3)) {
    const std::int64_t dx = static_cast<std::int64_t>(piece.rect.left) - target.left;
    const std::int64_t dy = static_cast<std::int64_t>(piece.rect.top) - target.top;
    piece.source.x = SaturateToLong(source_point.x + dx);
    piece.source.y = SaturateToLong(source_point.y + dy);
  }
  return piece;
}

bool GrayBitBltThroughClip(const BitmapView& sheet, const CellPlacement& placement, const RasterRect& target,
                           RasterPoint source_point, const BlitSource* source, BYTE rop3, const BlitBrush& brush,
                           const BlitClip& clip) {
  if (clip.kind != ClipKind::kComplex) {
    const auto piece = ClipBlitPiece(target, source_point, rop3, clip.kind, clip.bounds);
    return !piece || DrawPiece(sheet, placement, *piece, source, rop3, brush);
  }
  for (const RasterRect& rect : clip.rectangles) {
    const auto piece = ClipBlitPiece(target, source_point, rop3, clip.kind, rect);
    if (piece && !DrawPiece(sheet, placement, *piece, source, rop3, brush)) return false;
  }
  return true;
}

}  // namespace harlune::raster
