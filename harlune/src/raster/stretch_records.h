// The records the scaler reads: the source description (laid out as a
// BITMAPINFOHEADER), the destination description (laid out as a BITMAP),
// the solid brush and the options, and the two things the scaler asks of
// its caller: the zoom of the page and the N-up placement of the cell.
#pragma once

#include <cstddef>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "raster/raster_types.h"

namespace harlune::raster {

// Compression codes of the source description.
inline constexpr DWORD kStretchUncompressed = 0;
inline constexpr DWORD kStretchRle8 = 1;
inline constexpr DWORD kStretchRle4 = 2;

// StretchSourceHeader describes the source. NB: biWidth holds the length of
// one source row in bytes, not the width in pixels; biHeight counts the rows
// of the whole source surface (a negative height flips the destination).
struct StretchSourceHeader {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = kStretchUncompressed;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 96;
  LONG biYPelsPerMeter = 96;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
NORVANE_RECORD_SIZE(StretchSourceHeader, 40);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biWidth, 4);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biHeight, 8);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biPlanes, 12);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biBitCount, 14);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biCompression, 16);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biSizeImage, 20);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biXPelsPerMeter, 24);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biClrUsed, 32);
NORVANE_RECORD_OFFSET(StretchSourceHeader, biClrImportant, 36);

// StretchDestinationBitmap is the 1-bit page bitmap: row y starts at
// bmBits + y * bmWidthBytes, pixel x is bit 7 - x mod 8 of byte x / 8, and a
// set bit is white.
struct StretchDestinationBitmap {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 1;
  BYTE* bmBits = nullptr;
};
NORVANE_RECORD_SIZE(StretchDestinationBitmap, 32);
NORVANE_RECORD_OFFSET(StretchDestinationBitmap, bmWidthBytes, 12);
NORVANE_RECORD_OFFSET(StretchDestinationBitmap, bmPlanes, 16);
NORVANE_RECORD_OFFSET(StretchDestinationBitmap, bmBitsPixel, 18);
NORVANE_RECORD_OFFSET(StretchDestinationBitmap, bmBits, 24);

// StretchBrush is a solid brush: a zero word, then the colour's bytes red,
// green, blue and 0.
struct StretchBrush {
  WORD kind = 0;
  BYTE colour[4] = {};
};
NORVANE_RECORD_SIZE(StretchBrush, 6);
NORVANE_RECORD_OFFSET(StretchBrush, colour, 2);

// StretchOptions: a non-zero second word makes the 0-bits of a 1-bit source
// leave the destination unchanged (enlarging and equal-size stretches only).
struct StretchOptions {
  WORD reserved = 0;
  WORD transparent_zero_bits = 0;
};
NORVANE_RECORD_SIZE(StretchOptions, 4);
NORVANE_RECORD_OFFSET(StretchOptions, transparent_zero_bits, 2);

// StretchZoom is what the scaler needs of the page's zoom: whether the Paint
// flag of the settings asks for it, the factor per mille, and whether the
// page computes its zoom factor itself (N-up or fit).
struct StretchZoom {
  bool paint_caller = false;
  LONG zoom = 1000;
  bool computes_zoom = false;
};

// StretchPlacement moves the clip rectangle and then the destination point
// into the current page's N-up cell. Without functions both stay.
struct StretchPlacement {
  void (*place_rect)(const void* context, RasterRect& rect) = nullptr;
  void (*place_point)(const void* context, RasterPoint& point) = nullptr;
  const void* context = nullptr;
};

}  // namespace harlune::raster
