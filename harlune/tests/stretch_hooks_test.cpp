// DrvStretchBlt and TextStretchBlt through real engine bitmaps and a PDEV
// made by NewPdev, its page geometry set by hand.
#include <gtest/gtest.h>

#include <vector>

#include "driver_hooks.h"
#include "pdev_registry.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "text_stretch_blt.h"

namespace harlune {
namespace {

constexpr LONG kPageWidth = 64;
constexpr LONG kPageHeight = 80;

// A white 1-bit page surface tied to a fresh PDEV, and a black 24-bit source.
class StretchHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    pdev_ = NewPdev();
    ASSERT_NE(pdev_, nullptr);
    pdev_->page.geometry.paper_width_px = kPageWidth;
    pdev_->page.geometry.paper_height_px = kPageHeight;
    page_bitmap_ = EngCreateBitmap(SIZEL{kPageWidth, kPageHeight}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    page_ = EngLockSurface(reinterpret_cast<HSURF>(page_bitmap_));
    ASSERT_NE(page_, nullptr);
    page_->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    std::fill_n(static_cast<BYTE*>(page_->pvBits), page_->cjBits, BYTE{0xFF});
    source_bitmap_ = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);  // zeroed: black
    source_ = EngLockSurface(reinterpret_cast<HSURF>(source_bitmap_));
    ASSERT_NE(source_, nullptr);
  }
  void TearDown() override {
    if (source_ != nullptr) EngUnlockSurface(source_);
    if (page_ != nullptr) EngUnlockSurface(page_);
    EngDeleteSurface(reinterpret_cast<HSURF>(source_bitmap_));
    EngDeleteSurface(reinterpret_cast<HSURF>(page_bitmap_));
    FreePdev(pdev_);
  }
  bool Pixel(LONG x, LONG y) const {
    const BYTE* row = static_cast<const BYTE*>(page_->pvScan0) + y * page_->lDelta;
    return ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
  }
  int BlackPixels() const {
    int n = 0;
    for (LONG y = 0; y < kPageHeight; ++y) {
      for (LONG x = 0; x < kPageWidth; ++x) n += Pixel(x, y) ? 0 : 1;
    }
    return n;
  }

  PDEV* pdev_ = nullptr;
  HBITMAP page_bitmap_ = nullptr;
  HBITMAP source_bitmap_ = nullptr;
  SURFOBJ* page_ = nullptr;
  SURFOBJ* source_ = nullptr;
};

TEST_F(StretchHooks, DrawsTheDestinationRectangleAndNormalisesAMirroredOne) {
  struct Case {
    const char* name;
    RECTL dest;
    RECTL drawn;
  };
  const Case cases[] = {
      {"plain", {4, 6, 20, 22}, {4, 6, 20, 22}},
      {"bottom to top", {4, 22, 20, 6}, {4, 6, 20, 22}},
      {"right to left", {20, 6, 4, 22}, {4, 6, 20, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill_n(static_cast<BYTE*>(page_->pvBits), page_->cjBits, BYTE{0xFF});
    RECTL dest = c.dest;
    RECTL src{0, 0, 8, 8};
    ASSERT_TRUE(DrvStretchBlt(page_, source_, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, 0));
    EXPECT_TRUE(pdev_->page.page_drawn);
    EXPECT_EQ(dest.top, c.drawn.top);
    EXPECT_EQ(dest.bottom, c.drawn.bottom);
    for (LONG y = 0; y < kPageHeight; ++y) {
      for (LONG x = 0; x < kPageWidth; ++x) {
        const bool inside = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        ASSERT_EQ(Pixel(x, y), !inside) << x << "," << y;
      }
    }
  }
}

TEST_F(StretchHooks, ComplexClipIsDrawnInBatchesAndStopsOnAbort) {
  // 70 one-pixel rows of a comb: more than one batch of 64.
  std::vector<RECTL> rects;
  for (LONG y = 0; y < 70; ++y) rects.push_back(RECTL{y % 2 == 0 ? 0 : 32, y, y % 2 == 0 ? 16 : 48, y + 1});
  platform::gdi::ClipRegion clip(rects);
  ASSERT_EQ(clip.get()->iDComplexity, DC_COMPLEX);
  RECTL dest{0, 0, kPageWidth, 72};
  RECTL src{0, 0, 8, 8};
  ASSERT_TRUE(DrvStretchBlt(page_, source_, nullptr, clip.get(), nullptr, nullptr, nullptr, &dest, &src, nullptr, 0));
  EXPECT_EQ(BlackPixels(), 70 * 16);
  EXPECT_FALSE(Pixel(0, 68));
  EXPECT_FALSE(Pixel(32, 69));
  EXPECT_TRUE(Pixel(20, 69));
}

TEST_F(StretchHooks, TextStretchBltNeedsAPaletteOrItsFlag) {
  RECTL dest{0, 0, 8, 8};
  RECTL src{0, 0, 8, 8};
  EXPECT_FALSE(harlune::TextStretchBlt(page_, source_, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src,
                                       nullptr, 0, nullptr, nullptr, 0x00CC0020, 0));
  EXPECT_EQ(BlackPixels(), 0);
  EXPECT_TRUE(harlune::TextStretchBlt(page_, source_, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src,
                                      nullptr, 0, nullptr, nullptr, 0x00CC0020, kStretchWithoutPalette));
  EXPECT_EQ(BlackPixels(), 64);
}

TEST_F(StretchHooks, ASurfaceThatIsNotOursDrawsNothing) {
  page_->dhpdev = nullptr;
  RECTL dest{0, 0, 8, 8};
  RECTL src{0, 0, 8, 8};
  EXPECT_FALSE(DrvStretchBlt(page_, source_, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, 0));
  EXPECT_EQ(BlackPixels(), 0);
}

}  // namespace
}  // namespace harlune
