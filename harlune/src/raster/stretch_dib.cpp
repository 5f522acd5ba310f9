// StretchDIB: zoom, bottom-edge cut, N-up placement, the checks that keep
// every access inside the page bitmap and the source, then the row driver.
#include "raster/stretch_dib.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster/grey_patterns.h"
#include "raster/stretch_state.h"

namespace harlune::raster {

namespace {

// The drivers by format: Up first, then Down.
struct DriverPair {
  StretchRowDriver up;
  StretchRowDriver down;
};

enum class SourceFormat { kOne, kFour, kFourRle, kEight, kEightRle, kSixteen, kTwentyFour, kThirtyTwo };

constexpr std::array<DriverPair, 8> kDrivers = {{
    {StretchUp1, StretchDown1},
    {StretchUp4, StretchDown4},
    {StretchUp4Rle, StretchDown4Rle},
    {StretchUp8, StretchDown8},
    {StretchUp8Rle, StretchDown8Rle},
    {StretchUp16, StretchDown16},
    {StretchUp24, StretchDown24},
    {StretchUp32, StretchDown32},
}};

std::optional<SourceFormat> FormatOf(const StretchSourceHeader& header) {
  const bool compressed = header.biCompression != kStretchUncompressed;
  switch (header.biBitCount) {
    case 1: return compressed ? std::nullopt : std::optional(SourceFormat::kOne);
    case 4: return compressed ? SourceFormat::kFourRle : SourceFormat::kFour;
    case 8: return compressed ? SourceFormat::kEightRle : SourceFormat::kEight;
    case 16: return compressed ? std::nullopt : std::optional(SourceFormat::kSixteen);
    case 24: return compressed ? std::nullopt : std::optional(SourceFormat::kTwentyFour);
    case 32: return compressed ? std::nullopt : std::optional(SourceFormat::kThirtyTwo);
    default: return std::nullopt;
  }
}

constexpr bool IsRunLength(SourceFormat f) { return f == SourceFormat::kFourRle || f == SourceFormat::kEightRle; }

LONG ZoomOf(LONG value, LONG zoom) { return SaturateToLong(std::int64_t{value} * zoom / 1000); }

bool FitsExtent(std::int64_t v) { return v > 0 && v <= kStretchMaxExtent; }

}  // namespace

int StretchDIB(const StretchDestinationBitmap& destination, const StretchPlacement& placement, const StretchZoom& zoom,
               LONG xDst, LONG yDst, LONG cxDst, LONG cyDst, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
               std::span<const BYTE> source_bits, const StretchSourceHeader& header, ULONG rop,
               const StretchBrush* brush, const StretchOptions* options, RasterRect clip,
               std::span<const ULONG> palette) {
  return StretchDIBOnPath(StretchRowPath::kChosen, destination, placement, zoom, xDst, yDst, cxDst, cyDst, xSrc, ySrc,
                          cxSrc, cySrc, source_bits, header, rop, brush, options, clip, palette);
}

int StretchDIBOnPath(StretchRowPath path, const StretchDestinationBitmap& destination,
                     const StretchPlacement& placement, const StretchZoom& zoom, LONG xDst, LONG yDst, LONG cxDst,
                     LONG cyDst, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc, std::span<const BYTE> source_bits,
                     const StretchSourceHeader& header, ULONG rop, const StretchBrush* brush,
                     const StretchOptions* options, RasterRect clip, std::span<const ULONG> palette) {
  // Zoom: a page enlarged by a zoom it does not compute itself shows the
  // part of the source that fits; otherwise the destination scales.
  if (zoom.paint_caller && zoom.zoom != 1000) {
    if (zoom.zoom <= 0) return -1;
    if (zoom.zoom > 1000 && !zoom.computes_zoom) {
      const LONG cut_rows = static_cast<LONG>(std::int64_t{cySrc} * 1000 / zoom.zoom);
      ySrc += cySrc - cut_rows;
      cySrc = cut_rows;
      cxSrc = static_cast<LONG>(std::int64_t{cxSrc} * 1000 / zoom.zoom);
    } else {
      xDst = ZoomOf(xDst, zoom.zoom);
      yDst = ZoomOf(yDst, zoom.zoom);
      cxDst = ZoomOf(cxDst, zoom.zoom);
      cyDst = ZoomOf(cyDst, zoom.zoom);
      clip = {ZoomOf(clip.left, zoom.zoom), ZoomOf(clip.top, zoom.zoom), ZoomOf(clip.right, zoom.zoom),
              ZoomOf(clip.bottom, zoom.zoom)};
    }
  }

  // Bottom edge: a destination running upward from below the bitmap loses
  // the part below it, with the source rows it would show.
  const LONG height = destination.bmHeight;
  if (std::int64_t{yDst} + cyDst < height && height < yDst && cyDst != 0) {
    const std::int64_t span = -std::int64_t{cyDst};
    cySrc = static_cast<LONG>((span - yDst + height) * cySrc / span);
    cyDst += yDst - height;
    yDst = height;
  }

  // N-up placement.
  if (placement.place_rect != nullptr) placement.place_rect(placement.context, clip);
  RasterPoint origin{xDst, yDst};
  if (placement.place_point != nullptr) placement.place_point(placement.context, origin);

  // Sizes: the stepping holds 16-bit values; a larger one is refused rather
  // than wrapped.
  if (cySrc == 0 || cxSrc == 0 || cxDst == 0 || cyDst == 0) return -1;
  const std::int64_t abs_cy_dst = cyDst < 0 ? -std::int64_t{cyDst} : cyDst;
  if (!FitsExtent(cxSrc) || !FitsExtent(cySrc) || !FitsExtent(cxDst) || !FitsExtent(abs_cy_dst)) return -1;
  const std::optional<SourceFormat> format = FormatOf(header);
  if (!format) return -1;

  // The destination must be addressable, and the clip lies inside it.
  if (destination.bmBits == nullptr || destination.bmWidth < 0 || destination.bmHeight < 0 ||
      destination.bmWidthBytes < RowBytesOf(destination.bmWidth)) {
    return -1;
  }
  RasterRect visible;
  if (!IntersectRects(clip, RasterRect{0, 0, destination.bmWidth, destination.bmHeight}, visible)) return 0;
  if (header.biWidth < 0) return -1;

  StretchState s;
  s.destination = &destination;
  s.owner = placement.context;
  s.x = origin.x;
  s.y = origin.y;
  s.destination_width = cxDst;
  s.destination_height = cyDst;
  s.source_x = xSrc;
  s.source_y = ySrc;
  s.source_width = cxSrc;
  s.source_height = cySrc;
  s.source = source_bits;
  s.source_header = &header;
  s.rop = rop;
  s.brush = brush;
  s.options = options;
  s.clip = visible;
  s.palette = palette;
  if (brush != nullptr) s.brush_level = GreyLevelOfColour(brush->colour[0], brush->colour[1], brush->colour[2]);

  // Run-length sources decode one line at a time into indexes; the line is
  // as wide as the source row's bytes hold pixels.
  std::optional<RleLineDecoder> decoder;
  std::vector<BYTE> line;
  if (IsRunLength(*format)) {
    const int bits = header.biBitCount;
    const std::int64_t width_px = std::int64_t{header.biWidth} * 8 / bits;
    if (width_px > 8 * kStretchMaxExtent) return -1;
    const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    line.assign(static_cast<std::size_t>(width_px), 0);
    decoder.emplace(source_bits, bits, static_cast<LONG>(width_px), rows);
    s.rle = &*decoder;
    s.rle_line = line;
  }

  if (!StretchSetup(s)) return 0;
  if (path == StretchRowPath::kChosen && StretchHasFastRows(s)) return StretchFastRows(s);
  const DriverPair& pair = kDrivers[static_cast<std::size_t>(*format)];
  return (s.horizontal_quotient > 0 ? pair.up : pair.down)(s);
}

}  // namespace harlune::raster
