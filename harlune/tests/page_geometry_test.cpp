// Page geometry by paper, orientation and resolution.
#include "page_geometry.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

TEST(PageGeometry, ByPaperOrientationAndResolution) {
  struct Case {
    std::size_t row;
    bool landscape;
    LONG dpi;
    LONG bitmap_w, bitmap_h, row_bytes;
    LONG printable_w, printable_h;
    LONG paper_w;
    bool rotate;
  };
  // Each row_bytes is the bitmap width at 1 bit a pixel, padded to whole 32-bit words: 1728 px
  // gives 216, landscape 2276 px gives (2276 + 31) / 32 * 4 = 288, and A5's 1102 px gives 140. 300
  // dpi yields the 200 dpi figures, 400 dpi doubles them, and a row past the table falls back to
  // A4.
  constexpr Case kCases[] = {
      {5, false, 200, 1728, 2276, 216, 1582, 2268, 1654, false},  // A4 portrait
      {5, false, 300, 1728, 2276, 216, 1582, 2268, 1654, false},  // 300 counts as 200
      {5, false, 400, 3456, 4552, 432, 3164, 4536, 3308, false},
      {5, true, 200, 2276, 1728, 288, 2268, 1582, 2340, true},    // A4 landscape
      {0, false, 600, 5184, 6408, 648, 4884, 6384, 5100, false},  // Letter
      {6, false, 200, 1102, 1728, 140, 1094, 1582, 1166, true},   // A5: turned by paper
      {99, false, 200, 1728, 2276, 216, 1582, 2268, 1654, false}, // beyond the table: A4
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.landscape ? " landscape " : " portrait ") << c.dpi);
    const PageGeometry g = ComputePageGeometry(c.row, c.landscape, c.dpi);
    EXPECT_EQ(g.bitmap_width_px, c.bitmap_w);
    EXPECT_EQ(g.bitmap_height_px, c.bitmap_h);
    EXPECT_EQ(g.row_bytes, c.row_bytes);
    // bitmap_bytes must equal row_bytes times the bitmap height, e.g. 216 * 2276 for A4 portrait.
    EXPECT_EQ(g.bitmap_bytes, c.row_bytes * c.bitmap_h);
    EXPECT_EQ(g.printable_width_px, c.printable_w);
    EXPECT_EQ(g.printable_height_px, c.printable_h);
    EXPECT_EQ(g.paper_width_px, c.paper_w);
    EXPECT_EQ(g.rotate_flag, c.rotate);
    // The margin is checked against 18 times the r field of the same result, so no per-case margin
    // is listed.
    EXPECT_EQ(g.margin_px, 18 * g.r);
  }
}

}  // namespace
}  // namespace harlune
