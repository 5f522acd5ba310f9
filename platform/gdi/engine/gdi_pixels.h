// Pixel access on a surface's bits, for every uncompressed format.
//
// A pixel value is what the surface stores: an index for 1, 4 and 8 bits
// (1 bit: the leftmost pixel is the high bit of its byte; 4 bits: the left
// pixel is the high nibble), the little-endian word for 16 and 32 bits, and
// for 24 bits the bytes blue, green, red read as 0x00RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/gdi/ddi_objects.h"

namespace platform::gdi::internal {

// Bits per pixel of an uncompressed format; 0 for RLE and unknown formats.
ULONG BitsPerPixel(ULONG format);
// Bytes one row of `width` pixels needs, packed and rounded up to 4 bytes.
std::size_t AlignedRowBytes(ULONG format, LONG width);
// Bytes one row needs without padding.
std::size_t PackedRowBytes(ULONG format, LONG width);

// Rectangle helpers. A rectangle is empty when right <= left or bottom <= top.
bool IsEmpty(const RECTL& r);
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Offset(const RECTL& r, LONG dx, LONG dy);

class PixelView {
 public:
  // The pixels of a surface with bits of a known uncompressed format, a
  // positive size and a row step that holds a row; nullopt otherwise.
  static std::optional<PixelView> Of(const SURFOBJ* surface);
  // Top-down rows in memory the caller owns (an image's bits).
  static PixelView OverRows(std::uint8_t* first_row, std::ptrdiff_t step, LONG width, LONG height, ULONG format);

  LONG width() const { return width_; }
  LONG height() const { return height_; }
  ULONG format() const { return format_; }
  ULONG bits_per_pixel() const { return bpp_; }
  // The bits a value of this format has.
  ULONG value_mask() const { return bpp_ >= 32 ? 0xFFFFFFFFu : ((1u << bpp_) - 1u); }
  RECTL bounds() const { return {0, 0, width_, height_}; }
  // Is (x, y) one of the surface's pixels?
  bool Contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // NB: the callers keep (x, y) inside bounds(); nothing is checked here.
  ULONG Get(LONG x, LONG y) const;
  void Set(LONG x, LONG y, ULONG value) const;
  std::uint8_t* Row(LONG y) const { return scan0_ + static_cast<std::ptrdiff_t>(y) * delta_; }

 private:
  std::uint8_t* scan0_ = nullptr;
  std::ptrdiff_t delta_ = 0;
  LONG width_ = 0;
  LONG height_ = 0;
  ULONG format_ = 0;
  ULONG bpp_ = 0;
};

}  // namespace platform::gdi::internal
