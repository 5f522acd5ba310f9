// The scaler's steps: setup, row start and end, the vertical and horizontal
// stepping, the plot of one pixel and the write of one destination byte.
#include <algorithm>
#include <cstdlib>

#include "raster/grey_patterns.h"
#include "raster/halftone_matrix.h"
#include "raster/stretch_state.h"

namespace harlune::raster {

namespace {

// Floor remainder, so that columns left of 0 still name a bit of a byte.
constexpr LONG FloorMod8(LONG x) { return ((x % 8) + 8) % 8; }
constexpr LONG FloorDiv8(LONG x) { return (x - FloorMod8(x)) / 8; }

// The bits of a byte left of pixel `m` of it (m from 0 to 8).
constexpr BYTE BitsLeftOf(LONG m) { return m <= 0 ? BYTE{0} : static_cast<BYTE>(0xFF00u >> m); }

// The first source pixel column read in every row. The old code started a
// 1- or 4-bit row at the first pixel of the byte before xSrc's, which drew
// the source shifted by up to a byte; every format starts at xSrc itself.
LONG SourceStartColumn(LONG x_src) { return x_src; }

// The vertical cut of StretchSetup: the rows outside the clip at the end the
// drawing starts from are dropped, with the source rows they would show.
void CutRowsToClip(StretchState& s, LONG& cy_dst_cut) {
  cy_dst_cut = s.destination_height;
  if (!s.flip) {
    if (s.clip.bottom - s.y < s.destination_height) cy_dst_cut = s.clip.bottom - s.y;
  } else if (s.clip.top - s.y > 0) {
    cy_dst_cut = s.destination_height - (s.clip.top - s.y);
    s.y = s.clip.top;
  }
}

}  // namespace

ULONG PaletteEntryOf(const StretchState& s, ULONG index) {
  if (!s.palette.empty()) return index < s.palette.size() ? s.palette[index] : kWhite;
  const int bits = s.source_header->biBitCount;
  const ULONG top = (1u << bits) - 1;
  if (index > top) return kWhite;
  const BYTE grey = static_cast<BYTE>(index * 255 / top);
  return MakeColour(grey, grey, grey);
}

BYTE SourceByteAt(const StretchState& s, std::int64_t offset) {
  if (offset < 0 || offset >= s.source_stride) return 0xFF;
  const std::int64_t at = s.source_row + offset;
  if (s.source_row < 0 || at >= static_cast<std::int64_t>(s.source.size())) return 0xFF;
  return s.source[static_cast<std::size_t>(at)];
}

bool StretchSetup(StretchState& s) {
  s.rop_function = GetRop3Function(static_cast<BYTE>((s.rop >> 16) & 0xFF));

  s.flip = s.source_header->biHeight < 0;
  if (s.destination_height < 0) {
    s.y += s.destination_height;
    s.destination_height = -s.destination_height;
    s.flip = true;
  }
  if (s.source_y < 0) {
    s.source_height += s.source_y;
    s.source_y = 0;
  }
  if (s.source_height <= 0) return false;

  // Horizontal stepping.
  if (s.destination_width >= s.source_width) {
    s.horizontal_quotient = s.destination_width / s.source_width;
    s.horizontal_remainder = s.destination_width % s.source_width;
  } else {
    s.horizontal_quotient = -(s.source_width / s.destination_width);
    s.horizontal_remainder = s.source_width % s.destination_width;
  }

  // Vertical stepping and the cut to the clip.
  const LONG cy_src = s.source_height;
  const LONG cy_dst = s.destination_height;
  LONG cy_dst_cut = cy_dst;
  CutRowsToClip(s, cy_dst_cut);
  if (cy_dst_cut <= 0) return false;
  LONG cy_src_cut = cy_src;
  if (cy_dst >= cy_src) {
    s.vertical_quotient = cy_dst / cy_src;
    s.vertical_divisor = cy_src;
    s.vertical_remainder = cy_dst % cy_src;
    s.row_repeats_left = s.vertical_quotient;
    if (cy_dst_cut != cy_dst) {
      cy_src_cut = static_cast<LONG>(std::int64_t{cy_src} * cy_dst_cut / cy_dst);
      s.source_y += cy_src - cy_src_cut;
      // A partly visible first source row draws only its visible repeats.
      const std::int64_t first = std::int64_t{cy_dst_cut} - std::int64_t{s.vertical_remainder} * cy_src_cut / cy_src -
                                 std::int64_t{s.vertical_quotient} * cy_src_cut;
      if (first > 0) {
        s.source_y -= 1;
        cy_src_cut += 1;
        s.row_repeats_left = static_cast<LONG>(std::min<std::int64_t>(first, s.vertical_quotient + 1));
      }
    }
  } else {
    s.row_repeats_left = 1;
    s.vertical_quotient = -(cy_src / cy_dst);
    s.vertical_divisor = cy_dst;
    s.vertical_remainder = cy_src % cy_dst;
    cy_src_cut = static_cast<LONG>(std::int64_t{s.vertical_remainder} * cy_dst_cut / cy_dst -
                                   std::int64_t{s.vertical_quotient} * cy_dst_cut);
    s.source_y += cy_src - cy_src_cut;
  }
  if (cy_src_cut <= 0) return false;
  s.source_height = cy_src_cut;
  s.destination_height = cy_dst_cut;

  s.vertical_error = s.vertical_remainder;
  if (!s.flip) s.y = s.y + cy_dst_cut - 1;
  s.destination_row = std::int64_t{s.y} * s.destination->bmWidthBytes;

  // Source start.
  s.source_start_column = SourceStartColumn(s.source_x);
  if (s.rle == nullptr) {
    s.source_stride = s.source_header->biWidth;
    s.source_row = std::int64_t{s.source_y} * s.source_stride;
  } else {
    s.source_stride = 0;
    if (!s.rle->SkipLines(s.source_y, s.rle_line) || !s.rle->NextLine(s.rle_line)) return false;
  }

  s.start_column = s.x;
  s.source_row_count = s.source_height;
  s.source_pixel_count = s.source_width;
  return true;
}

void StretchRowStart(StretchState& s) {
  s.x = s.start_column;
  s.dither_index = 16 * (std::abs(s.y) % 16) + std::abs(s.x) % 16;
  s.horizontal_error = s.horizontal_remainder;
  s.repeat_count = s.horizontal_quotient;
  s.pixel_byte = 0xFF;
  s.keep_mask = BitsLeftOf(FloorMod8(s.x));
}

void StretchRepeatCount(StretchState& s) {
  s.horizontal_error += s.horizontal_remainder;
  s.repeat_count = s.horizontal_quotient;
  if (s.horizontal_error >= s.source_width) {
    s.repeat_count += 1;
    s.horizontal_error -= s.source_width;
  }
}

LONG StretchSkipCount(StretchState& s) {
  s.horizontal_error += s.horizontal_remainder;
  if (s.horizontal_error < s.destination_width) return -s.horizontal_quotient;
  s.horizontal_error -= s.destination_width;
  return -s.horizontal_quotient + 1;
}

namespace {

void PlotGrey(StretchState& s, int grey) {
  const HalftoneMatrix& thresholds = GetThresholdTable();
  const BYTE threshold = thresholds[static_cast<std::size_t>(s.dither_index / 16)][static_cast<std::size_t>(s.dither_index % 16)];
  if (grey < threshold) s.pixel_byte &= static_cast<BYTE>(~(0x80u >> FloorMod8(s.x)));
  s.x += 1;
  s.dither_index += 1;
  if (s.dither_index % 16 == 0) s.dither_index -= 16;
}

// Writes the pixel byte into destination byte `byte_index` of the current
// row through the ROP, every bit of the keep mask keeping its old value.
void WriteDestByte(StretchState& s, LONG byte_index, LONG pattern_column) {
  BYTE pattern = 0xFF;
  if (s.brush_level >= 0) pattern = GreyPatternByte(s.brush_level, pattern_column, s.y);
  BYTE* target = s.destination->bmBits + s.destination_row + byte_index;
  const BYTE old = *target;
  s.rop_function(target, s.pixel_byte, pattern);
  *target = static_cast<BYTE>((*target & ~s.keep_mask) | (old & s.keep_mask));
}

}  // namespace

void PlotRgbEntry(StretchState& s, ULONG entry) {
  s.colour[0] = RedOf(entry);
  s.colour[1] = GreenOf(entry);
  s.colour[2] = BlueOf(entry);
  PlotGrey(s, GreyOfColour(s.colour[0], s.colour[1], s.colour[2]));
}

void PlotBgrPixel(StretchState& s, BYTE blue, BYTE green, BYTE red) {
  s.colour[0] = red;
  s.colour[1] = green;
  s.colour[2] = blue;
  PlotGrey(s, GreyOfColour(red, green, blue));
}

void PlotHighNibble(StretchState& s, BYTE byte) { PlotRgbEntry(s, PaletteEntryOf(s, byte >> 4)); }
void PlotLowNibble(StretchState& s, BYTE byte) { PlotRgbEntry(s, PaletteEntryOf(s, byte & 0x0F)); }

void FlushDestByte(StretchState& s) {
  if (FloorMod8(s.x) != 0 || s.x > s.clip.right) return;
  const LONG inside = s.x - s.clip.left;
  if (inside > 0 && s.x > 0) {
    if (inside <= 7) s.keep_mask |= static_cast<BYTE>(0xFFu << inside);
    WriteDestByte(s, s.x / 8 - 1, s.x / 8);
  }
  s.keep_mask = 0;
  s.pixel_byte = 0xFF;
}

void StretchEndRow(StretchState& s) {
  // NB: a row that starts at or right of the clip's right edge plotted
  // nothing; limiting its x to that edge would write the untouched pixel
  // byte over pixels left of the destination.
  if (s.start_column >= s.clip.right) return;
  if (s.x > s.clip.right) s.x = s.clip.right;
  const LONG inside = s.x - s.clip.left;
  if (inside <= 0) return;
  const LONG m = FloorMod8(s.x);
  if (m == 0) return;
  if (inside <= 7 && m > inside) s.keep_mask |= BitsLeftOf(m - inside);
  s.keep_mask |= static_cast<BYTE>(0xFFu >> m);
  WriteDestByte(s, FloorDiv8(s.x), s.x / 8);
}

void StretchNextDestRow(StretchState& s) {
  if (s.flip) {
    s.y += 1;
    s.destination_row += s.destination->bmWidthBytes;
    if (s.y >= s.clip.bottom) s.y = s.clip.top - 1;
  } else {
    s.y -= 1;
    s.destination_row -= s.destination->bmWidthBytes;
  }
}

LONG StretchNextSourceRow(StretchState& s) {
  s.vertical_error += s.vertical_remainder;
  if (s.vertical_quotient > 0) {
    s.row_repeats_left = s.vertical_quotient;
    if (s.vertical_error >= s.vertical_divisor) {
      s.row_repeats_left += 1;
      s.vertical_error -= s.vertical_divisor;
    }
    return 1;
  }
  s.row_repeats_left = 1;
  if (s.vertical_error < s.vertical_divisor) return -s.vertical_quotient;
  s.vertical_error -= s.vertical_divisor;
  return -s.vertical_quotient + 1;
}

}  // namespace harlune::raster
