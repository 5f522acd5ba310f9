// Plain descriptions of what the raster engine draws on: 1-bit bitmap views,
// rectangles, points and colours. The drawing hooks fill them from the
// engine's SURFOBJ, RECTL, POINTL and colour-translation records, so nothing
// below depends on the graphics engine's own objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

namespace harlune::raster {

// BitmapView is a 1-bit bitmap the engine writes: row y starts at
// bits + y * stride (a negative stride walks a bottom-up bitmap from its top
// row), pixel x is bit 7 - x mod 8 of byte x / 8, and a set bit is white.
// `width` and `height` are in pixels; |stride| is at least (width + 7) / 8.
struct BitmapView {
  BYTE* bits = nullptr;
  LONG stride = 0;
  LONG width = 0;
  LONG height = 0;
};

// ConstBitmapView is the same layout, read only (a blit's source).
struct ConstBitmapView {
  const BYTE* bits = nullptr;
  LONG stride = 0;
  LONG width = 0;
  LONG height = 0;
};

// RowBytesOf gives the bytes that hold the pixels of one row.
constexpr std::int64_t RowBytesOf(LONG width_px) { return (static_cast<std::int64_t>(width_px) + 7) / 8; }

// IsUsableView holds when a view can be addressed: non-negative size, a
// stride that covers a row, and bits for any view that has pixels.
template <typename View>
constexpr bool IsUsableView(const View& view) {
  if (view.width < 0 || view.height < 0) return false;
  if (view.width == 0 || view.height == 0) return true;
  const std::int64_t stride = view.stride < 0 ? -static_cast<std::int64_t>(view.stride) : view.stride;
  return view.bits != nullptr && stride >= RowBytesOf(view.width);
}

// RasterRect is a rectangle in pixels with exclusive right and bottom edges,
// as RECTL is; a rectangle whose right is not above its left (or bottom not
// below its top) is empty.
struct RasterRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;

  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool operator==(const RasterRect&) const = default;
};

struct RasterPoint {
  LONG x = 0;
  LONG y = 0;

  constexpr bool operator==(const RasterPoint&) const = default;
};

// SaturateToLong brings a wide intermediate value back into LONG's range;
// coordinates that saturate lie outside every bitmap either way.
constexpr LONG SaturateToLong(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(value);
}

// IntersectRects gives the common part of two rectangles and whether it has
// any pixel (the driver's rectangle intersection: TRUE when not empty).
constexpr bool IntersectRects(const RasterRect& a, const RasterRect& b, RasterRect& out) {
  out.left = a.left > b.left ? a.left : b.left;
  out.top = a.top > b.top ? a.top : b.top;
  out.right = a.right < b.right ? a.right : b.right;
  out.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  return !out.IsEmpty();
}

// Colours are 32-bit values of the driver's RGB palette (PAL_RGB): red in the
// low byte, then green, then blue, as the translation vectors and solid brush
// colours hand them over.
inline constexpr ULONG kBlack = 0x000000;
inline constexpr ULONG kWhite = 0xFFFFFF;

constexpr ULONG MakeColour(BYTE red, BYTE green, BYTE blue) {
  return static_cast<ULONG>(red) | (static_cast<ULONG>(green) << 8) | (static_cast<ULONG>(blue) << 16);
}
constexpr BYTE RedOf(ULONG colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GreenOf(ULONG colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE BlueOf(ULONG colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

}  // namespace harlune::raster
