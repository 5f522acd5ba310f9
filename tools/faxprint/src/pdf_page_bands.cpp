// Rendered rows into the journal's band draws.
#include "pdf_page_bands.h"

#include <algorithm>
#include <cstring>

namespace faxprint {
namespace {

// What a run of rows holds: ink (a pixel that is not white) and colour (a
// pixel whose three bytes differ).
struct RunKind {
  bool ink = false;
  bool colour = false;
};

// Eight bytes from `p`, in the order of memory (little-endian).
std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// A row is grey when each pixel's three bytes are alike: each byte equals
// the next one except where the next byte starts a pixel. Twenty-four bytes
// (eight pixels) are compared at a time as three words against the same
// words a byte on; the masks keep the compared pairs that lie inside a pixel
// (byte positions 0 and 1 of every 3).
constexpr std::uint64_t kInsidePixel[3] = {0xFFFF00FFFF00FFFFull, 0xFF00FFFF00FFFF00ull, 0x00FFFF00FFFF00FFull};

RunKind KindOf(const std::uint8_t* first, std::uint32_t rows, std::size_t stride, std::size_t row_bytes) {
  RunKind kind;
  for (std::uint32_t y = 0; y < rows && !kind.colour; ++y) {
    const std::uint8_t* p = first + y * stride;
    std::uint64_t all = ~std::uint64_t{0}, differ = 0;
    std::size_t i = 0;
    // The word a byte on reads byte i + 24 at most: the whole blocks stop
    // before the row's last byte.
    for (; i + 25 <= row_bytes; i += 24) {
      for (int w = 0; w < 3; ++w) {
        const std::uint64_t here = Load8(p + i + 8 * w);
        all &= here;
        differ |= (here ^ Load8(p + i + 8 * w + 1)) & kInsidePixel[w];
      }
    }
    unsigned tail_all = 0xFF, tail_differ = 0;
    for (; i < row_bytes; i += 3) {
      tail_all &= p[i] & p[i + 1] & p[i + 2];
      tail_differ |= (p[i] ^ p[i + 1]) | (p[i + 1] ^ p[i + 2]);
    }
    kind.ink |= all != ~std::uint64_t{0} || tail_all != 0xFF;
    kind.colour |= differ != 0 || tail_differ != 0;
  }
  return kind;
}

// The grey ramp an 8-bit band's values index: value v is grey v.
const std::vector<COLORREF>& GreyPalette() {
  static const std::vector<COLORREF> palette = [] {
    std::vector<COLORREF> entries(256);
    for (COLORREF v = 0; v < 256; ++v) entries[v] = v * 0x010101u;
    return entries;
  }();
  return palette;
}

}  // namespace

LONG DestinationRowOf(const PdfPagePlacement& placed, std::uint32_t y) {
  const std::uint64_t height = placed.raster_height_px;
  const std::uint64_t span = static_cast<std::uint64_t>(placed.destination.bottom - placed.destination.top);
  return placed.destination.top + static_cast<LONG>((2 * std::uint64_t{y} * span + height) / (2 * height));
}

std::vector<platform::gdi::BitmapDraw> MakeBands(const PdfPagePlacement& placed, std::uint32_t first_row,
                                                 std::uint32_t rows, std::span<const std::uint8_t> pixels,
                                                 std::size_t stride) {
  std::vector<platform::gdi::BitmapDraw> draws;
  const LONG width = static_cast<LONG>(placed.raster_width_px);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  for (std::uint32_t start = 0; start < rows; start += kRecordedBandRows) {
    const std::uint32_t count = std::min(kRecordedBandRows, rows - start);
    const std::uint8_t* first = pixels.data() + start * stride;
    const RunKind kind = KindOf(first, count, stride, row_bytes);
    if (!kind.ink) continue;
    const LONG top = DestinationRowOf(placed, first_row + start);
    const LONG bottom = DestinationRowOf(placed, first_row + start + count);
    // A run that the page's scale shrinks to no row shows nowhere.
    if (top == bottom) continue;
    platform::gdi::BitmapDraw& draw = draws.emplace_back();
    draw.destination = {placed.destination.left, top, placed.destination.right, bottom};
    platform::gdi::Bitmap& band = draw.source;
    band.format = kind.colour ? BMF_24BPP : BMF_8BPP;
    band.width = width;
    band.height = static_cast<LONG>(count);
    if (!kind.colour) band.palette = GreyPalette();
    const std::size_t padded = band.row_bytes();
    band.bits.resize(padded * count);  // zeros: the rows' padding
    for (std::uint32_t y = 0; y < count; ++y) {
      const std::uint8_t* from = first + y * stride;
      BYTE* to = band.bits.data() + y * padded;
      if (kind.colour) {
        std::memcpy(to, from, row_bytes);
      } else {
        for (LONG x = 0; x < width; ++x) to[x] = from[3 * static_cast<std::size_t>(x)];
      }
    }
  }
  return draws;
}

}  // namespace faxprint
