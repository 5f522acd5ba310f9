// The fitting rectangle: the whole image on the page, its proportion kept,
// at the top left.
#include <gtest/gtest.h>

#include "page_fit.h"

namespace faxprint {
namespace {

TEST(PageFit, FitsTheImageWholeAtTheTopLeft) {
  struct Case {
    const char* name;
    std::uint32_t image_width, image_height, page_width, page_height;
    LONG right, bottom;
  };
  // 1582 x 2196: an A4 page's printable part at 200 dpi.
  constexpr Case cases[] = {
      {"same size", 1582, 2196, 1582, 2196, 1582, 2196},
      {"half size, scaled up", 791, 1098, 1582, 2196, 1582, 2196},
      {"wide image: width binds", 2000, 1000, 1582, 2196, 1582, 791},
      {"tall image: height binds", 100, 1000, 1582, 2196, 220, 2196},
      {"larger, scaled down", 3164, 4392, 1582, 2196, 1582, 2196},
      {"one pixel", 1, 1, 1582, 2196, 1582, 1582},
      {"a line stays one pixel high", 65535, 1, 1582, 2196, 1582, 1},
      {"rounding to nearest", 3, 2, 10, 10, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECTL r = FitOnPage(c.image_width, c.image_height, c.page_width, c.page_height);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);
    EXPECT_LE(static_cast<std::uint32_t>(r.right), c.page_width);
    EXPECT_LE(static_cast<std::uint32_t>(r.bottom), c.page_height);
  }
}

}  // namespace
}  // namespace faxprint
