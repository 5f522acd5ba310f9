// Reference models for the raster engine's tests, written pixel by pixel from
// the rules rather than byte by byte as the engine works, and 1-bit test
// bitmaps whose buffers have exactly the bytes their rows need, so that the
// address sanitizer catches any access past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "raster/raster_engine.h"

namespace harlune::raster::testing {

// The result of code `code` for one pixel: bit 4P + 2S + D of the code.
inline bool ReferenceRopBit(BYTE code, bool p, bool s, bool d) {
  return ((code >> (4 * int{p} + 2 * int{s} + int{d})) & 1) != 0;
}

inline BYTE ReferenceRopByte(BYTE code, BYTE p, BYTE s, BYTE d) {
  BYTE out = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const bool result = ReferenceRopBit(code, ((p >> bit) & 1) != 0, ((s >> bit) & 1) != 0, ((d >> bit) & 1) != 0);
    if (result) out |= static_cast<BYTE>(1u << bit);
  }
  return out;
}

// Level of a colour: (3 red + 6 green + blue + 5) / 20.
inline int ReferenceLevel(ULONG colour) {
  const int red = static_cast<int>(colour & 0xFF);
  const int green = static_cast<int>((colour >> 8) & 0xFF);
  const int blue = static_cast<int>((colour >> 16) & 0xFF);
  return (3 * red + 6 * green + blue + 5) / 20;
}

// The grey pattern bit of `level` at destination pixel (x, y): byte (x / 8)
// mod 3 of the pattern row, whose bytes show matrix columns 8-15, 0-7, 8-15.
inline bool ReferenceGreyBit(int level, std::int64_t x, std::int64_t y) {
  const int byte = static_cast<int>((x / 8) % 3);
  const int column = (byte == 1 ? 0 : 8) + static_cast<int>(x % 8);
  int threshold = 255 - kHalftoneMatrix[static_cast<std::size_t>(y % 16)][static_cast<std::size_t>(column)];
  if (threshold < 1) threshold = 1;
  if (threshold > 254) threshold = 254;
  return 2 * level >= threshold;
}

// The brush pattern bit at device pixel (x, y) of a 16 x 16 pattern enlarged
// `scale` times in both directions.
inline bool ReferenceBrushBit(const BrushPattern16& pattern, int scale, std::int64_t x, std::int64_t y) {
  const auto px = static_cast<int>((x / scale) % 16);
  const auto py = static_cast<int>((y / scale) % 16);
  return ((pattern[static_cast<std::size_t>(2 * py + px / 8)] >> (7 - px % 8)) & 1) != 0;
}

// TestBitmap owns a 1-bit bitmap: rows of `row_bytes + padding` bytes, top
// down, or bottom up (negative stride) when asked.
class TestBitmap {
 public:
  TestBitmap(LONG width, LONG height, LONG padding = 0, bool bottom_up = false)
      : width_(width),
        height_(height),
        row_bytes_(static_cast<LONG>(RowBytesOf(width)) + padding),
        bottom_up_(bottom_up),
        bytes_(static_cast<std::size_t>(row_bytes_) * static_cast<std::size_t>(height)) {}

  void Randomize(std::mt19937& random) {
    for (BYTE& b : bytes_) b = static_cast<BYTE>(random() & 0xFF);
  }
  void Fill(BYTE value) {
    for (BYTE& b : bytes_) b = value;
  }

  BitmapView View() { return {FirstRow(), Stride(), width_, height_}; }
  ConstBitmapView ConstView() { return {FirstRow(), Stride(), width_, height_}; }

  bool Pixel(LONG x, LONG y) const { return ((RowOf(y)[x / 8] >> (7 - x % 8)) & 1) != 0; }
  void SetPixel(LONG x, LONG y, bool white) {
    BYTE& b = RowOf(y)[x / 8];
    const auto bit = static_cast<BYTE>(0x80 >> (x % 8));
    b = static_cast<BYTE>(white ? (b | bit) : (b & ~bit));
  }

  LONG Width() const { return width_; }
  LONG Height() const { return height_; }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  LONG Stride() const { return bottom_up_ ? -row_bytes_ : row_bytes_; }
  BYTE* FirstRow() { return bytes_.data() + (bottom_up_ ? static_cast<std::size_t>(row_bytes_) * (height_ - 1) : 0); }
  BYTE* RowOf(LONG y) { return FirstRow() + static_cast<std::ptrdiff_t>(y) * Stride(); }
  const BYTE* RowOf(LONG y) const { return const_cast<TestBitmap*>(this)->RowOf(y); }

  LONG width_;
  LONG height_;
  LONG row_bytes_;
  bool bottom_up_;
  std::vector<BYTE> bytes_;
};

// ReferenceBrush is a brush as the model sees it.
struct ReferenceBrush {
  BrushKind kind = BrushKind::kNone;
  ULONG colour = kBlack;
  ULONG background = kWhite;
  BrushPattern16 pattern{};
  int scale = 1;
};

// ReferenceSource is a 1-bit source and its two colours, or none.
struct ReferenceSource {
  const TestBitmap* bits = nullptr;
  ULONG colour0 = kBlack;
  ULONG colour1 = kWhite;
};

// ReferenceBlit draws one rectangle (already placed in its cell) pixel by
// pixel: a pixel is drawn when it lies in the rectangle, in the sheet and,
// with a source, over a source pixel.
inline void ReferenceBlit(TestBitmap& sheet, RasterPoint placed, RasterPoint source_point, LONG width, LONG height,
                          const ReferenceSource& source, BYTE rop3, const ReferenceBrush& brush) {
  for (LONG y = 0; y < sheet.Height(); ++y) {
    for (LONG x = 0; x < sheet.Width(); ++x) {
      const std::int64_t i = std::int64_t{x} - placed.x;
      const std::int64_t j = std::int64_t{y} - placed.y;
      if (i < 0 || j < 0 || i >= width || j >= height) continue;
      bool s = true;
      if (source.bits != nullptr) {
        const std::int64_t sx = source_point.x + i;
        const std::int64_t sy = source_point.y + j;
        if (sx < 0 || sy < 0 || sx >= source.bits->Width() || sy >= source.bits->Height()) continue;
        const bool bit = source.bits->Pixel(static_cast<LONG>(sx), static_cast<LONG>(sy));
        s = ReferenceGreyBit(ReferenceLevel(bit ? source.colour1 : source.colour0), x, y);
      }
      bool p = true;
      if (brush.kind == BrushKind::kSolid) p = ReferenceGreyBit(ReferenceLevel(brush.colour), x, y);
      if (brush.kind == BrushKind::kPattern) {
        const bool choice = ReferenceBrushBit(brush.pattern, brush.scale, x, y);
        p = ReferenceGreyBit(ReferenceLevel(choice ? brush.background : brush.colour), x, y);
      }
      sheet.SetPixel(x, y, ReferenceRopBit(rop3, p, s, sheet.Pixel(x, y)));
    }
  }
}

inline BrushPattern16 RandomPattern(std::mt19937& random) {
  BrushPattern16 pattern{};
  for (BYTE& b : pattern) b = static_cast<BYTE>(random() & 0xFF);
  return pattern;
}

inline int UniformInt(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// A colour drawn from a few that cover the extremes and some greys.
inline ULONG RandomColour(std::mt19937& random) {
  constexpr ULONG kSome[] = {kBlack, kWhite, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0x404040, 0xC0C0C0};
  if (UniformInt(random, 0, 1) == 0) return kSome[UniformInt(random, 0, 7)];
  return static_cast<ULONG>(random() & 0xFFFFFF);
}

}  // namespace harlune::raster::testing
