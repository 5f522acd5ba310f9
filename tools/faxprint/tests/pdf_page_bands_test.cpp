// Rendered rows into band draws: which rows become bands, in which format,
// where on the page, and with which pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_page_bands.h"

namespace faxprint {
namespace {

// A white 24-bit raster whose stride is 5 bytes more than three per pixel, so the rows are not
// packed and reading them needs the stride. `at` gives a pixel's three bytes.
struct Rows {
  std::uint32_t width, height;
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
  Rows(std::uint32_t w, std::uint32_t h) : width(w), height(h), stride(w * 3 + 5), bytes(stride * h, 0xFF) {}
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return bytes.data() + y * stride + 3 * x; }
};

// All of the raster's rows, starting at raster row 0.
std::vector<platform::gdi::BitmapDraw> Record(const PdfPagePlacement& placed, Rows& rows) {
  return MakeBands(placed, 0, rows.height, rows.bytes, rows.stride);
}

// Each of the 111 bytes is changed alone. A lone channel must give a 24-bit band keeping that byte
// at 3*x+channel. Three equal bytes must give an 8-bit band whose palette maps 0x40 to 0x404040.
TEST(PdfPageBands, EveryPixelAndChannelDecidesInkAndColour) {
  // A row of 37 pixels: long enough for the word-wise comparison and a tail.
  constexpr std::uint32_t kWidth = 37;
  const PdfPagePlacement placed{kWidth, 1, RECTL{0, 0, kWidth, 1}};
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    for (int channel = 0; channel < 3; ++channel) {
      SCOPED_TRACE("pixel " + std::to_string(x) + " channel " + std::to_string(channel));
      Rows colour(kWidth, 1);
      colour.at(x, 0)[channel] = 0x40;
      auto draws = Record(placed, colour);
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].source.format, static_cast<ULONG>(BMF_24BPP));
      EXPECT_EQ(draws[0].source.bits[3 * x + static_cast<std::size_t>(channel)], 0x40);
    }
    SCOPED_TRACE("grey pixel " + std::to_string(x));
    Rows grey(kWidth, 1);
    std::fill_n(grey.at(x, 0), 3, 0x40);
    auto draws = Record(placed, grey);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].source.format, static_cast<ULONG>(BMF_8BPP));
    EXPECT_EQ(draws[0].source.bits[x], 0x40);
    EXPECT_EQ(draws[0].source.palette[0x40], 0x404040u);
  }
  Rows white(kWidth, 1);
  EXPECT_TRUE(Record(placed, white).empty()) << "a row without ink is left out";
}

// The raster is halved onto the page. Band 0..63 holds the black pixel at row 10 and is grey,
// drawn on rows 0..32. Bands 64..127 and 128..191 are white and left out. Band 192..199 holds only
// a green byte, so it is 24-bit, 8 rows tall and drawn on rows 96..100.
TEST(PdfPageBands, BandsOfInkTileThePageAtItsScale) {
  // 200 raster rows onto 100 page rows: ink in the first and the fourth band.
  Rows rows(16, 200);
  rows.at(3, 10)[0] = rows.at(3, 10)[1] = rows.at(3, 10)[2] = 0;
  rows.at(5, 199)[1] = 0x80;
  const PdfPagePlacement placed{16, 200, RECTL{0, 0, 8, 100}};
  auto draws = Record(placed, rows);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].destination.top, 0);
  EXPECT_EQ(draws[0].destination.bottom, 32);
  EXPECT_EQ(draws[0].source.height, 64);
  EXPECT_EQ(draws[0].source.format, static_cast<ULONG>(BMF_8BPP));
  EXPECT_EQ(draws[1].destination.top, 96);  // raster row 192
  EXPECT_EQ(draws[1].destination.bottom, 100);
  EXPECT_EQ(draws[1].source.height, 8);
  EXPECT_EQ(draws[1].source.format, static_cast<ULONG>(BMF_24BPP));
  for (const auto& draw : draws) {
    EXPECT_TRUE(draw.IsValid());
    EXPECT_EQ(draw.destination.left, 0);
    EXPECT_EQ(draw.destination.right, 8);
  }
}

}  // namespace
}  // namespace faxprint
