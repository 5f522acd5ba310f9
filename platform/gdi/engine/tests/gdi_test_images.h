// Images for the engine's tests: a buffer the test owns and reads with its
// own code, wrapped as an engine bitmap over that memory, so that what the
// engine wrote is checked without the engine's pixel code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "platform/gdi/engine.h"

// Rectangles compare and print field by field in the tests.
inline bool operator==(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECTL& r) {
  return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace gdi_test {

inline std::size_t RowBytes(ULONG bpp, LONG width) { return ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4; }

class TestImage {
 public:
  TestImage(ULONG format, LONG width, LONG height, bool top_down)
      : format_(format), width_(width), height_(height), top_down_(top_down) {
    bpp_ = format == BMF_1BPP ? 1 : format == BMF_8BPP ? 8 : 24;
    stride_ = RowBytes(bpp_, width);
    bytes_.assign(stride_ * static_cast<std::size_t>(height), 0);
    handle_ = EngCreateBitmap({width, height}, static_cast<LONG>(stride_), format, top_down ? BMF_TOPDOWN : 0,
                              bytes_.data());
    EXPECT_NE(handle_, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    EXPECT_NE(surface_, nullptr);
  }
  ~TestImage() {
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  SURFOBJ* surface() const { return surface_; }
  LONG width() const { return width_; }
  LONG height() const { return height_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

  // Row y of the picture (0 = top) in memory.
  std::uint8_t* Row(LONG y) { return bytes_.data() + stride_ * static_cast<std::size_t>(top_down_ ? y : height_ - 1 - y); }

  ULONG Get(LONG x, LONG y) {
    std::uint8_t* row = Row(y);
    if (bpp_ == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
    if (bpp_ == 8) return row[x];
    std::uint8_t* p = row + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  void Put(LONG x, LONG y, ULONG value) {
    std::uint8_t* row = Row(y);
    if (bpp_ == 1) {
      row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | ((value & 1) << (7 - x % 8)));
    } else if (bpp_ == 8) {
      row[x] = static_cast<std::uint8_t>(value);
    } else {
      for (int i = 0; i < 3; ++i) row[3 * x + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
  void Randomize(std::mt19937& random) {
    for (auto& b : bytes_) b = static_cast<std::uint8_t>(random());
  }

 private:
  ULONG format_;
  ULONG bpp_;
  LONG width_;
  LONG height_;
  bool top_down_;
  std::size_t stride_;
  std::vector<std::uint8_t> bytes_;
  HBITMAP handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

inline bool InsideAny(const std::vector<RECTL>& rects, LONG x, LONG y) {
  for (const RECTL& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

}  // namespace gdi_test
