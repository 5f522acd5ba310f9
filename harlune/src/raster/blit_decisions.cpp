// The hooks' pure decisions.
#include "raster/blit_decisions.h"

#include <array>
#include <cstdint>

namespace harlune::raster {
namespace {

struct FormatBits {
  ULONG format;
  int bits;
};
constexpr std::array<FormatBits, 8> kFormatBits = {{
    {kFormat1Bpp, 1},
    {kFormat4Bpp, 4},
    {kFormat4Rle, 4},
    {kFormat8Bpp, 8},
    {kFormat8Rle, 8},
    {kFormat16Bpp, 16},
    {kFormat24Bpp, 24},
    {kFormat32Bpp, 32},
}};

}  // namespace

std::optional<int> BitsPerPixelOfFormat(ULONG format) {
  for (const auto& entry : kFormatBits) {
    if (entry.format == format) return entry.bits;
  }
  return std::nullopt;
}

BlitRoute ChooseBlitRoute(ULONG rop4, int source_bits_per_pixel) {
  if (IsMaskRop4(rop4)) return BlitRoute::kEngine;
  return source_bits_per_pixel > 1 ? BlitRoute::kStretch : BlitRoute::kOneBit;
}

SourceColours SourceColoursOf(std::span<const ULONG> translation) {
  if (translation.size() < 2) return {};
  return {translation[0], translation[1]};
}

RasterRect StretchSourceRect(const RasterRect& target, RasterPoint source_point, LONG source_width, LONG source_height,
                             bool surface24, ULONG rop4) {
  const bool whole_source = surface24 && rop4 != kRop4SrcCopy;
  const std::int64_t width = whole_source ? source_width : static_cast<std::int64_t>(target.right) - target.left;
  const std::int64_t height = whole_source ? source_height : static_cast<std::int64_t>(target.bottom) - target.top;
  return {source_point.x, source_point.y, SaturateToLong(source_point.x + width),
          SaturateToLong(source_point.y + height)};
}

RasterRect PaintRect(ClipKind kind, const RasterRect& clip_bounds, LONG surface_width, LONG surface_height) {
  if (kind != ClipKind::kTrivial) return clip_bounds;
  return {0, 0, surface_width, surface_height};
}

}  // namespace harlune::raster
