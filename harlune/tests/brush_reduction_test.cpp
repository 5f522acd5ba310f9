// The threshold and error-diffusion reductions of 24-bit brush patterns, as
// pure functions on small buffers sized exactly to their rows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "brush_reduction.h"

namespace harlune {
namespace {

// A 24-bit pattern of one row per string of pixels (bytes blue, green, red).
struct Pattern24 {
  LONG width;
  LONG height;
  std::vector<BYTE> bytes;
  ConstBitmap24View View() const { return {bytes.data(), 3 * width, width, height}; }
};

Pattern24 Uniform(LONG width, LONG height, BYTE blue, BYTE green, BYTE red) {
  Pattern24 p{width, height, {}};
  for (LONG i = 0; i < width * height; ++i) p.bytes.insert(p.bytes.end(), {blue, green, red});
  return p;
}

struct Mono {
  LONG width;
  LONG height;
  std::vector<BYTE> bytes;
  Mono(LONG w, LONG h, BYTE fill) : width(w), height(h), bytes(static_cast<std::size_t>((w + 7) / 8 * h), fill) {}
  raster::BitmapView View() { return {bytes.data(), (width + 7) / 8, width, height}; }
  bool White(LONG x, LONG y) const { return ((bytes[static_cast<std::size_t>(y * ((width + 7) / 8) + x / 8)] >> (7 - x % 8)) & 1) != 0; }
};

TEST(ReduceByThreshold, PercentOfSetColourBitsAgainstTheThreshold) {
  struct Case {
    BYTE blue, green, red;
    LONG threshold;
    bool white;
  };
  constexpr Case kCases[] = {
      {0xFF, 0x0F, 0x00, 50, true},   // 12 of 24 bits: 50 percent
      {0xFF, 0x0F, 0x00, 51, false},
      {0x00, 0x00, 0x00, 0, true},    // the default threshold 0 makes everything white
      {0x00, 0x00, 0x01, 5, false},   // 1 bit: MulDiv(1, 100, 24) = 4
      {0x00, 0x00, 0x01, 4, true},
      {0xFF, 0xFF, 0xFF, 100, true},
      {0xFF, 0xFF, 0xFE, 100, false},  // 23 bits: 96
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int{c.blue} << "," << int{c.green} << "," << int{c.red} << " T=" << c.threshold);
    const Pattern24 pattern = Uniform(11, 3, c.blue, c.green, c.red);
    Mono out(11, 3, c.white ? 0x00 : 0xFF);  // start from the opposite, so every bit must be written
    ASSERT_TRUE(ReduceByThreshold(pattern.View(), c.threshold, out.View()));
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 11; ++x) ASSERT_EQ(out.White(x, y), c.white) << x << "," << y;
  }
}

TEST(ReduceByErrorDiffusion, RowOfMidGreyAlternatesStartingWhite) {
  for (const LONG width : {1, 2, 9, 16, 31}) {
    SCOPED_TRACE(width);
    const Pattern24 pattern = Uniform(width, 1, 128, 128, 128);
    Mono out(width, 1, 0x55);
    ASSERT_TRUE(ReduceByErrorDiffusion(pattern.View(), out.View()));
    for (LONG x = 0; x < width; ++x) ASSERT_EQ(out.White(x, 0), x % 2 == 0) << x;
  }
}

TEST(ReduceByErrorDiffusion, ErrorTravelsToTheRightAndBelow) {
  // 2 x 2 of grey 100, worked by hand:
  //   (0,0) 100 -> black, error 100: (1,0) 131, (0,1) 131, (1,1) 118
  //   (1,0) 131 -> white, error -124: (0,1) 131 - 23 = 108, (1,1) 118 - 38 = 80
  //   (0,1) 108 -> black, error 108: (1,1) 80 + 33 = 113
  //   (1,1) 113 -> black
  // Without the shares below, (1,1) would have been 131 and white.
  const Pattern24 pattern = Uniform(2, 2, 100, 100, 100);
  Mono out(2, 2, 0xFF);
  ASSERT_TRUE(ReduceByErrorDiffusion(pattern.View(), out.View()));
  EXPECT_FALSE(out.White(0, 0));
  EXPECT_TRUE(out.White(1, 0));
  EXPECT_FALSE(out.White(0, 1));
  EXPECT_FALSE(out.White(1, 1));
  // Black and white stay as they are.
  for (const BYTE level : {BYTE{0}, BYTE{255}}) {
    SCOPED_TRACE(int{level});
    const Pattern24 flat = Uniform(5, 4, level, level, level);
    Mono flat_out(5, 4, level == 0 ? 0xFF : 0x00);
    ASSERT_TRUE(ReduceByErrorDiffusion(flat.View(), flat_out.View()));
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 5; ++x) EXPECT_EQ(flat_out.White(x, y), level == 255);
  }
}

TEST(ReduceByErrorDiffusion, GreyWeightsRedGreenBlue) {
  // One pixel: (77 red + 151 green + 28 blue + 128) >> 8 against 128.
  struct Case {
    BYTE blue, green, red;
    bool white;
  };
  constexpr Case kCases[] = {
      {0, 216, 0, false},   // 32744 >> 8 = 127
      {0, 218, 0, true},    // 33046 >> 8 = 129
      {0, 90, 255, true},   // 33353 >> 8 = 130: red weighs 77
      {255, 90, 0, false},  // 20858 >> 8 = 81: blue weighs 28 (bytes taken in blue, green, red order)
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int{c.blue} << "," << int{c.green} << "," << int{c.red});
    const Pattern24 pattern = Uniform(1, 1, c.blue, c.green, c.red);
    Mono out(1, 1, c.white ? 0x00 : 0xFF);
    ASSERT_TRUE(ReduceByErrorDiffusion(pattern.View(), out.View()));
    EXPECT_EQ(out.White(0, 0), c.white);
  }
}

TEST(BrushReduction, RefusesViewsItCannotAddress) {
  const Pattern24 pattern = Uniform(8, 2, 0, 0, 0);
  Mono small(4, 2, 0x00);
  Mono fits(8, 2, 0x00);
  const ConstBitmap24View short_stride{pattern.bytes.data(), 20, 8, 2};
  const ConstBitmap24View no_bits{nullptr, 24, 8, 2};
  EXPECT_FALSE(ReduceByThreshold(pattern.View(), 50, small.View()));
  EXPECT_FALSE(ReduceByErrorDiffusion(pattern.View(), small.View()));
  EXPECT_FALSE(ReduceByThreshold(short_stride, 50, fits.View()));
  EXPECT_FALSE(ReduceByErrorDiffusion(no_bits, fits.View()));
  EXPECT_EQ(fits.bytes, std::vector<BYTE>(2, 0x00));
}

}  // namespace
}  // namespace harlune
