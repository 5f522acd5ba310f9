// Threshold and error-diffusion reduction of 24-bit brush patterns.
#include "brush_reduction.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace harlune {
namespace {

bool IsUsable24(const ConstBitmap24View& view) {
  if (view.width <= 0 || view.height <= 0 || view.bits == nullptr) return false;
  return std::abs(static_cast<std::int64_t>(view.stride)) >= 3 * static_cast<std::int64_t>(view.width);
}

bool CanReduce(const ConstBitmap24View& pattern, const raster::BitmapView& target) {
  return IsUsable24(pattern) && raster::IsUsableView(target) && target.width >= pattern.width &&
         target.height >= pattern.height;
}

const BYTE* PixelOf(const ConstBitmap24View& view, LONG x, LONG y) {
  return view.bits + static_cast<std::ptrdiff_t>(y) * view.stride + 3 * static_cast<std::ptrdiff_t>(x);
}

BYTE* RowOf(const raster::BitmapView& view, LONG y) { return view.bits + static_cast<std::ptrdiff_t>(y) * view.stride; }

void PutBit(BYTE* row, LONG x, bool white) {
  const auto bit = static_cast<BYTE>(0x80u >> (x % 8));
  row[x / 8] = static_cast<BYTE>(white ? (row[x / 8] | bit) : (row[x / 8] & ~bit));
}

// MulDiv(count, 100, 24) rounds half away from zero, as the Windows call does.
LONG PercentOfBits(int count) { return static_cast<LONG>((static_cast<std::int64_t>(count) * 100 + 12) / 24); }

// The diffusion shares as sixteenths; the product is truncated towards zero.
int ShareOf(int error, int sixteenths) { return error * sixteenths / 16; }

}  // namespace

bool ReduceByThreshold(const ConstBitmap24View& pattern, LONG threshold_percent, const raster::BitmapView& target) {
  if (!CanReduce(pattern, target)) return false;
  for (LONG y = 0; y < pattern.height; ++y) {
    BYTE* row = RowOf(target, y);
    for (LONG x = 0; x < pattern.width; ++x) {
      const BYTE* pixel = PixelOf(pattern, x, y);
      const int count = std::popcount(pixel[0]) + std::popcount(pixel[1]) + std::popcount(pixel[2]);
      PutBit(row, x, PercentOfBits(count) >= threshold_percent);
    }
  }
  return true;
}

bool ReduceByErrorDiffusion(const ConstBitmap24View& pattern, const raster::BitmapView& target) {
  if (!CanReduce(pattern, target)) return false;
  const auto width = static_cast<std::size_t>(pattern.width);
  const auto height = static_cast<std::size_t>(pattern.height);
  std::vector<int> grey;
  try {
    grey.resize(width * height);
  } catch (...) {
    return false;
  }
  for (LONG y = 0; y < pattern.height; ++y) {
    for (LONG x = 0; x < pattern.width; ++x) {
      const BYTE* p = PixelOf(pattern, x, y);  // blue, green, red
      grey[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = (77 * p[2] + 151 * p[1] + 28 * p[0] + 128) >> 8;
    }
  }
  // Each neighbour: column step, row step, sixteenths.
  struct Share {
    int dx;
    int dy;
    int sixteenths;
  };
  constexpr Share kShares[] = {{1, 0, 5}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 3}};
  for (std::size_t y = 0; y < height; ++y) {
    BYTE* row = RowOf(target, static_cast<LONG>(y));
    for (std::size_t x = 0; x < width; ++x) {
      const int value = grey[y * width + x];
      const int output = value >= 128 ? 255 : 0;
      const int error = value - output;
      PutBit(row, static_cast<LONG>(x), output == 255);
      for (const Share& share : kShares) {
        const auto nx = static_cast<std::int64_t>(x) + share.dx;
        const auto ny = static_cast<std::int64_t>(y) + share.dy;
        if (nx < 0 || ny < 0 || nx >= static_cast<std::int64_t>(width) || ny >= static_cast<std::int64_t>(height)) continue;
        int& neighbour = grey[static_cast<std::size_t>(ny) * width + static_cast<std::size_t>(nx)];
        neighbour = std::clamp(neighbour + ShareOf(error, share.sixteenths), 0, 255);
      }
    }
  }
  return true;
}

}  // namespace harlune
