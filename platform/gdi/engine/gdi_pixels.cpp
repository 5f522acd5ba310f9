#include "gdi_pixels.h"

#include <algorithm>
#include <cstdlib>

namespace platform::gdi::internal {

namespace {

// Bits per pixel by format number; RLE formats have no fixed row layout.
constexpr ULONG kBitsPerPixel[] = {0, 1, 4, 8, 16, 24, 32, 0, 0};

}  // namespace

ULONG BitsPerPixel(ULONG format) { return format < std::size(kBitsPerPixel) ? kBitsPerPixel[format] : 0; }

std::size_t PackedRowBytes(ULONG format, LONG width) {
  if (width <= 0) return 0;
  return (static_cast<std::size_t>(width) * BitsPerPixel(format) + 7) / 8;
}

std::size_t AlignedRowBytes(ULONG format, LONG width) { return (PackedRowBytes(format, width) + 3) & ~std::size_t{3}; }

bool IsEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) return {0, 0, 0, 0};
  return r;
}

RECTL Offset(const RECTL& r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

std::optional<PixelView> PixelView::Of(const SURFOBJ* surface) {
  if (!surface || !surface->pvScan0) return std::nullopt;
  ULONG bpp = BitsPerPixel(surface->iBitmapFormat);
  if (bpp == 0 || surface->sizlBitmap.cx <= 0 || surface->sizlBitmap.cy <= 0) return std::nullopt;
  std::size_t step = static_cast<std::size_t>(std::abs(static_cast<long>(surface->lDelta)));
  if (step < PackedRowBytes(surface->iBitmapFormat, surface->sizlBitmap.cx)) return std::nullopt;
  PixelView view;
  view.scan0_ = static_cast<std::uint8_t*>(surface->pvScan0);
  view.delta_ = surface->lDelta;
  view.width_ = surface->sizlBitmap.cx;
  view.height_ = surface->sizlBitmap.cy;
  view.format_ = surface->iBitmapFormat;
  view.bpp_ = bpp;
  return view;
}

PixelView PixelView::OverRows(std::uint8_t* first_row, std::ptrdiff_t step, LONG width, LONG height, ULONG format) {
  PixelView view;
  view.scan0_ = first_row;
  view.delta_ = step;
  view.width_ = width;
  view.height_ = height;
  view.format_ = format;
  view.bpp_ = BitsPerPixel(format);
  return view;
}

ULONG PixelView::Get(LONG x, LONG y) const {
  const std::uint8_t* row = Row(y);
  switch (bpp_) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: {
      const std::uint8_t* p = row + 2 * static_cast<std::size_t>(x);
      return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8);
    }
    case 24: {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16);
    }
    default: {
      const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16) |
             (static_cast<ULONG>(p[3]) << 24);
    }
  }
}

void PixelView::Set(LONG x, LONG y, ULONG value) const {
  std::uint8_t* row = Row(y);
  switch (bpp_) {
    case 1: {
      std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
      if (value & 1u) {
        row[x >> 3] |= bit;
      } else {
        row[x >> 3] &= static_cast<std::uint8_t>(~bit);
      }
      return;
    }
    case 4: {
      std::uint8_t& b = row[x >> 1];
      if (x & 1) {
        b = static_cast<std::uint8_t>((b & 0xF0u) | (value & 0x0Fu));
      } else {
        b = static_cast<std::uint8_t>((b & 0x0Fu) | ((value & 0x0Fu) << 4));
      }
      return;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); return;
    case 16: {
      std::uint8_t* p = row + 2 * static_cast<std::size_t>(x);
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>(value >> 8);
      return;
    }
    case 24: {
      std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>(value >> 8);
      p[2] = static_cast<std::uint8_t>(value >> 16);
      return;
    }
    default: {
      std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
      return;
    }
  }
}

}  // namespace platform::gdi::internal
