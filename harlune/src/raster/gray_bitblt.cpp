// The 1-bit blit: one pass over the destination rows, one ROP3 call per
// destination byte, the grey patterns looked up instead of thresholding
// pixels.
#include "raster/gray_bitblt.h"

#include <algorithm>
#include <cstdint>

#include "raster/grey_patterns.h"
#include "raster/rop3.h"

namespace harlune::raster {
namespace {

using Coord = std::int64_t;

constexpr Coord FloorDiv8(Coord value) { return value >= 0 ? value / 8 : -((-value + 7) / 8); }

// PatternMaker gives the pattern byte of one destination byte.
class PatternMaker {
 public:
  explicit PatternMaker(const BlitBrush& brush) : brush_(brush) {
    if (brush.kind != BrushKind::kNone) foreground_level_ = GreyLevelOfColour(brush.colour);
    if (brush.kind == BrushKind::kPattern) background_level_ = GreyLevelOfColour(brush.background);
  }

  BYTE ByteAt(Coord byte_column, Coord row) const {
    const auto column = static_cast<LONG>(byte_column);
    const auto y = static_cast<LONG>(row);
    switch (brush_.kind) {
      case BrushKind::kNone:
        return 0xFF;
      case BrushKind::kSolid:
        return GreyPatternByte(foreground_level_, column, y);
      case BrushKind::kPattern:
        break;
    }
    const unsigned choice = brush_.pattern->ByteAt(column, y);
    const unsigned background = GreyPatternByte(background_level_, column, y);
    const unsigned foreground = GreyPatternByte(foreground_level_, column, y);
    return static_cast<BYTE>(((choice & background) | (~choice & foreground)) & 0xFF);
  }

 private:
  const BlitBrush& brush_;
  int foreground_level_ = 0;
  int background_level_ = 0;
};

// SourceMaker gives the source byte of one destination byte: the source
// pixels under its eight bits, turned into their colours' grey patterns.
class SourceMaker {
 public:
  SourceMaker(const BlitSource* source, Coord shift_x, Coord shift_y)
      : source_(source), shift_x_(shift_x), shift_y_(shift_y) {
    if (source == nullptr) return;
    row_bytes_ = RowBytesOf(source->bits.width);
    level0_ = GreyLevelOfColour(source->colour0);
    level1_ = GreyLevelOfColour(source->colour1);
  }

  void StartRow(Coord y) {
    if (source_ == nullptr) return;
    row_ = source_->bits.bits + (y + shift_y_) * static_cast<Coord>(source_->bits.stride);
  }

  BYTE ByteAt(Coord byte_column, Coord y) const {
    if (source_ == nullptr) return 0xFF;
    // The eight source bits start at the source column of the byte's first
    // pixel, which need not be on a byte boundary (nor inside the source row
    // when the rectangle starts within this byte: such bits are masked off
    // by the caller, and the bytes outside the row read as white).
    const Coord first_bit = byte_column * 8 + shift_x_;
    const Coord index = FloorDiv8(first_bit);
    const auto offset = static_cast<unsigned>(first_bit - index * 8);
    const unsigned pair = (Fetch(index) << 8) | Fetch(index + 1);
    const unsigned bits = (pair << offset) >> 8;
    const unsigned colour1 = GreyPatternByte(level1_, static_cast<LONG>(byte_column), static_cast<LONG>(y));
    const unsigned colour0 = GreyPatternByte(level0_, static_cast<LONG>(byte_column), static_cast<LONG>(y));
    return static_cast<BYTE>(((bits & colour1) | (~bits & colour0)) & 0xFF);
  }

 private:
  unsigned Fetch(Coord index) const { return index >= 0 && index < row_bytes_ ? row_[index] : 0xFFu; }

  const BlitSource* source_;
  Coord shift_x_;
  Coord shift_y_;
  Coord row_bytes_ = 0;
  const BYTE* row_ = nullptr;
  int level0_ = 0;
  int level1_ = 0;
};

// The bits of destination byte `byte_column` that lie in [x0, x1).
BYTE MaskOf(Coord byte_column, Coord x0, Coord x1) {
  const Coord first = byte_column * 8;
  const auto left = static_cast<unsigned>(std::max<Coord>(x0 - first, 0));
  const auto right = static_cast<unsigned>(std::min<Coord>(x1 - first, 8));
  return static_cast<BYTE>((0xFFu >> left) & (0xFFu << (8 - right)) & 0xFFu);
}

}  // namespace

bool GrayBitBlt(const BitmapView& sheet, const CellPlacement& placement, RasterPoint destination,
                RasterPoint source_point, LONG width, LONG height, const BlitSource* source, BYTE rop3,
                const BlitBrush& brush) {
  // Inputs: both views addressable, a pattern brush with its pattern.
  if (!IsUsableView(sheet)) return false;
  if (source != nullptr && !IsUsableView(source->bits)) return false;
  if (brush.kind == BrushKind::kPattern &&
      (brush.pattern == nullptr || brush.pattern->scale < 1 || brush.pattern->scale > kMaxBrushScale)) {
    return false;
  }
  if (width <= 0 || height <= 0) return true;

  // Place the rectangle in its cell and cut it to the sheet and the source.
  RasterPoint placed = destination;
  if (placement.place != nullptr) placement.place(placement.context, placed);
  Coord x0 = placed.x;
  Coord y0 = placed.y;
  Coord x1 = x0 + width;
  Coord y1 = y0 + height;
  const Coord shift_x = static_cast<Coord>(source_point.x) - placed.x;
  const Coord shift_y = static_cast<Coord>(source_point.y) - placed.y;
  x0 = std::max<Coord>(x0, 0);
  y0 = std::max<Coord>(y0, 0);
  x1 = std::min<Coord>(x1, sheet.width);
  y1 = std::min<Coord>(y1, sheet.height);
  if (source != nullptr) {
    x0 = std::max(x0, -shift_x);
    y0 = std::max(y0, -shift_y);
    x1 = std::min(x1, source->bits.width - shift_x);
    y1 = std::min(y1, source->bits.height - shift_y);
  }
  if (x1 <= x0 || y1 <= y0) return true;

  // Combine every destination byte once.
  const Rop3Function combine = GetRop3Function(rop3);
  const PatternMaker patterns(brush);
  SourceMaker sources(source, shift_x, shift_y);
  const Coord first_byte = x0 / 8;
  const Coord last_byte = (x1 - 1) / 8;
  for (Coord y = y0; y < y1; ++y) {
    BYTE* row = sheet.bits + y * static_cast<Coord>(sheet.stride);
    sources.StartRow(y);
    for (Coord column = first_byte; column <= last_byte; ++column) {
      const BYTE mask = MaskOf(column, x0, x1);
      BYTE* target = row + column;
      const BYTE old = *target;
      combine(target, sources.ByteAt(column, y), patterns.ByteAt(column, y));
      if (mask != 0xFF) *target = static_cast<BYTE>((*target & mask) | (old & ~mask));
    }
  }
  return true;
}

}  // namespace harlune::raster
