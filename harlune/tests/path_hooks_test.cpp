// DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath on a device surface:
// strokes drawn by the engine through the mask (colour rule, clip, N-up
// cell), the R2_NOP stroke, the stroke that the engine refuses (page and
// surface as they were, the brush's colour rule applied to the mask), the
// fill left to the engine, and the origin move into a 4-up page's cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "blit_test_sheet.h"
#include "driver_hooks.h"
#include "job_state.h"
#include "platform/gdi/engine_objects.h"

namespace harlune {
namespace {

using platform::gdi::Brush;
using platform::gdi::ClipRegion;
using platform::gdi::Palette;
using platform::gdi::Path;
using platform::gdi::PathObject;
using testing::DeviceSheet;

// A sheet whose measurements make the cell origins easy to work out by hand:
// 400 x 560 pixels at 200 dpi (52-byte rows, a 36-pixel margin), pages of
// 300 x 440 printable pixels scaled to 40 %: 120 x 176.
constexpr LONG kWidth = 400;
constexpr LONG kHeight = 560;
// Rows are padded to 32-bit words: (400 + 31) / 32 * 4 = 52.
constexpr LONG kRowBytes = 52;
// The same raster operation, R2_COPYPEN, sits in both the low and the high byte of the mix.
constexpr MIX kCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;

// Sets up 4 pages a sheet on a 2 x 2 grid in rows order at zoom 400. Cells are 200 x 280; a 120 x
// 176 page plus two 36-pixel margins is 192 x 248, so centring leaves (4, 16) inside each cell.
void MakeFourUp(PDEV& pdev, int page_number) {
  CompositionState& c = pdev.page.composition;
  c.computes_zoom = true;
  c.pages_per_sheet = 4;
  c.grid = {2, 2};
  c.page_order = PageOrder::kRows;
  c.zoom = 400;
  pdev.page.document.printable_width_px = 300;
  pdev.page.document.printable_height_px = 440;
  pdev.page.page_number = page_number;
}

class PathHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobStateForDriver();
    ASSERT_EQ(sheet_.row_bytes(), kRowBytes);
    // 0x5A is neither all white nor all black, so MaskFilledWith tells whether a stroke filled the
    // mask and with which value.
    mask_.assign(static_cast<std::size_t>(sheet_.pdev().page.geometry.bitmap_bytes), 0x5A);
    sheet_.pdev().stroke_mask = mask_.data();
    // A first hook call gives the device surface the page's bits.
    DrvFillPath(sheet_.surface(), nullptr, nullptr, nullptr, nullptr, kCopyPen, 0);
    ASSERT_EQ(sheet_.surface()->pvScan0, sheet_.page().data());
    // Cleared so that each test sees whether its own hook call marks the page drawn.
    sheet_.pdev().page.page_drawn = false;
    sheet_.page()[100] = 0x3C;  // something that a stray draw would change
    before_ = sheet_.page();
  }
  void TearDown() override {
    // The mask pointer refers to mask_, so it is cleared before the fixture's vector goes, and the
    // job state is reset for the next test.
    sheet_.pdev().stroke_mask = nullptr;
    ResetJobStateForDriver();
  }

  BYTE* Page() { return sheet_.page().data(); }
  // Checks only the kRowBytes * kHeight bytes one page occupies, not any rest of a larger mask.
  bool MaskFilledWith(BYTE value) const {
    const std::size_t used = static_cast<std::size_t>(kRowBytes) * kHeight;
    return std::all_of(mask_.begin(), mask_.begin() + static_cast<std::ptrdiff_t>(used),
                       [value](BYTE b) { return b == value; });
  }

  DeviceSheet sheet_{kWidth, kHeight, 200};
  std::vector<BYTE> mask_;
  std::vector<BYTE> before_;
  // An empty PATHOBJ that the engine did not create.
  PATHOBJ path_{};
  LINEATTRS line_{};
};

TEST_F(PathHooks, StrokeAndFillMovesTheOriginIntoThePagesCellWithoutAddingUp) {
  struct Case {
    int page_number;
    LONG x, y;  // the cell origin: centring (4, 16) plus the cell's corner
  };
  // Pages 2 to 4 add the cell corner (200, 0), (0, 280) or (200, 280).
  const Case cases[] = {{1, 4, 16}, {2, 204, 16}, {3, 4, 296}, {4, 204, 296}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page_number);
    MakeFourUp(sheet_.pdev(), c.page_number);
    // The expected pvScan0 distance in bytes from the page: page 1 gives 16 * 52 + 8 / 8 = 833,
    // page 4 gives 296 * 52 + 208 / 8 = 15418.
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(c.y) * kRowBytes + (c.x + 4) / 8;
    // Calling twice checks that the move is set from the page each time, not added to the last
    // one.
    for (int call = 0; call < 2; ++call) {
      // It returns false, handing the drawing back, yet marks the page drawn and changes no pixel.
      EXPECT_FALSE(DrvStrokeAndFillPath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, &line_, nullptr,
                                        nullptr, kCopyPen, 0));
      EXPECT_EQ(static_cast<BYTE*>(sheet_.surface()->pvScan0) - Page(), offset);
      EXPECT_EQ(sheet_.pdev().surface_origin_offset, offset);
    }
    EXPECT_TRUE(sheet_.pdev().page.page_drawn);
    EXPECT_EQ(sheet_.page(), before_);
  }
}

// The driver's own drawing places into the cell itself: a colour blit made
// after the origin moved for the engine lands where it lands without it.
TEST_F(PathHooks, AColourBlitAfterTheOriginMoveIsPlacedOnce) {
  using platform::gdi::Bitmap;
  using platform::gdi::EngineBitmap;
  Bitmap black = Bitmap::Blank(BMF_24BPP, 16, 8);  // zeroed: black
  auto source = EngineBitmap::Create(black);
  ASSERT_TRUE(source);
  RECTL target{10, 10, 26, 18};
  POINTL origin{0, 0};
  // Copies the 16 x 8 black source to (10, 10); the mix 0xCCCC is a source copy in both halves.
  auto draw = [&] {
    return DrvBitBlt(sheet_.surface(), source->surface(), nullptr, nullptr, nullptr, &target, &origin, nullptr,
                     nullptr, nullptr, 0xCCCC);
  };
  MakeFourUp(sheet_.pdev(), 2);
  ASSERT_TRUE(draw());
  const std::vector<BYTE> placed_once = sheet_.page();
  ASSERT_NE(placed_once, before_);

  // The page goes back to its starting bits before the same draw is repeated after the origin
  // move.
  sheet_.page() = before_;
  EXPECT_FALSE(DrvStrokeAndFillPath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, &line_, nullptr, nullptr,
                                    kCopyPen, 0));
  // Stroke-and-fill moved the origin into page 2's cell.
  ASSERT_NE(sheet_.surface()->pvScan0, static_cast<void*>(Page()));
  ASSERT_TRUE(draw());
  // The same result shows the blit is not shifted a second time by the moved origin.
  EXPECT_EQ(sheet_.page(), placed_once);
}

TEST_F(PathHooks, StrokeAndFillOnAOnePageSheetLeavesTheOrigin) {
  EXPECT_FALSE(DrvStrokeAndFillPath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, &line_, nullptr, nullptr,
                                    kCopyPen, 0));
  // With one page a sheet there is no cell, so the origin stays on the page.
  EXPECT_EQ(sheet_.surface()->pvScan0, Page());
  EXPECT_EQ(sheet_.pdev().surface_origin_offset, 0);
}

TEST_F(PathHooks, FillIsLeftToTheEngine) {
  MakeFourUp(sheet_.pdev(), 4);
  // A fill returns false for the engine to draw and, unlike stroke-and-fill, moves no origin even
  // on 4-up.
  EXPECT_FALSE(DrvFillPath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, kCopyPen, 0));
  EXPECT_TRUE(sheet_.pdev().page.page_drawn);
  EXPECT_EQ(sheet_.surface()->pvScan0, Page());
  EXPECT_EQ(sheet_.page(), before_);
}

TEST_F(PathHooks, AStrokeWithANopForegroundDrawsNothing) {
  MakeFourUp(sheet_.pdev(), 4);
  Brush black = Brush::Solid(0x000000, Palette::Rgb());
  // Each mix has R2_NOP in its low byte, whatever the high byte holds.
  for (const MIX mix : {MIX{(R2_NOP << 8) | R2_NOP}, MIX{(R2_COPYPEN << 8) | R2_NOP}, MIX{(R2_BLACK << 8) | R2_NOP}}) {
    SCOPED_TRACE(mix);
    sheet_.pdev().page.page_drawn = false;
    // The call succeeds and marks the page drawn without touching page, origin or mask.
    EXPECT_TRUE(DrvStrokePath(sheet_.surface(), &path_, nullptr, nullptr, black.get(), nullptr, &line_, mix));
    EXPECT_TRUE(sheet_.pdev().page.page_drawn);
    EXPECT_EQ(sheet_.surface()->pvScan0, Page());
    EXPECT_EQ(sheet_.page(), before_);
    EXPECT_TRUE(MaskFilledWith(0x5A));
  }
}

// A one-pixel line from (10, 10) up to, not including, (50, 10).
Path HorizontalLine() {
  Path path;
  // POINTFIX holds 28.4 fixed point, so 16 units make a pixel.
  path.MoveTo(POINTFIX{10 * 16, 10 * 16});
  path.LineTo(POINTFIX{50 * 16, 10 * 16});
  return path;
}

TEST_F(PathHooks, StrokesReachThePageInTheirReducedColour) {
  Brush red = Brush::Solid(0x0000FF, Palette::Rgb());
  Brush black = Brush::Solid(0x000000, Palette::Rgb());
  Brush white = Brush::Solid(0xFFFFFF, Palette::Rgb());
  // Only x 20 to 29 of the line lies inside this clip.
  ClipRegion clip(std::vector<RECTL>{{20, 0, 30, 20}});
  struct Case {
    const char* name;
    BRUSHOBJ* brush;
    bool page_white;
    CLIPOBJ* clip;
    int page_number;  // 0: one page a sheet
    LONG first_x, end_x, y;  // where the line lands on the sheet
    bool line_white;
  };
  // In the fourth cell the line moves by the origin (204, 296), to x 214..253 on row 306.
  const Case cases[] = {
      {"a red line is drawn black", red.get(), true, nullptr, 0, 10, 50, 10, false},
      {"a white line is drawn white over black", white.get(), false, nullptr, 0, 10, 50, 10, true},
      {"only inside the clip", black.get(), true, clip.get(), 0, 20, 30, 10, false},
      {"in the fourth cell of a 4-up sheet", black.get(), true, nullptr, 4, 214, 254, 306, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.page_number != 0) MakeFourUp(sheet_.pdev(), c.page_number);
    // The page starts in the colour opposite the line's, so every drawn pixel shows.
    std::fill(sheet_.page().begin(), sheet_.page().end(), c.page_white ? 0xFF : 0x00);
    const std::vector<BYTE> page_before = sheet_.page();
    const ULONG colour = c.brush->iSolidColor;
    PathObject path(HorizontalLine());
    LINEATTRS cosmetic{};
    cosmetic.elWidth.l = 1;
    POINTL brush_origin{0, 0};
    ASSERT_TRUE(
        DrvStrokePath(sheet_.surface(), path.get(), c.clip, nullptr, c.brush, &brush_origin, &cosmetic, kCopyPen));
    // After drawing, the origin is back on the page and the brush keeps its colour.
    EXPECT_EQ(sheet_.surface()->pvScan0, Page());
    EXPECT_EQ(c.brush->iSolidColor, colour);

    int wrong = 0;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        const bool on_line = y == c.y && x >= c.first_x && x < c.end_x;
        // Bits run from the most significant, a 1 being white; pixels off the line must keep this
        // starting value.
        const bool was_white = ((page_before[static_cast<std::size_t>(y * kRowBytes + x / 8)] >> (7 - x % 8)) & 1) != 0;
        wrong += sheet_.Pixel(x, y) != (on_line ? c.line_white : was_white) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PathHooks, AStrokeTheEngineCannotDrawLeavesPageOriginAndBrushAsTheyWere) {
  // path_ is not one the engine made: EngStrokePath refuses it.
  Brush red = Brush::Solid(0x0000FF, Palette::Rgb());
  Brush black = Brush::Solid(0x000000, Palette::Rgb());
  Brush white = Brush::Solid(0xFFFFFF, Palette::Rgb());
  struct Case {
    const char* name;
    BRUSHOBJ* brush;
    BYTE mask_fill;  // black strokes go into a white mask, white ones into a black mask
  };
  const Case cases[] = {
      {"red is drawn black", red.get(), 0xFF},
      {"black", black.get(), 0xFF},
      {"white", white.get(), 0x00},
      {"no brush", nullptr, 0xFF},
  };
  MakeFourUp(sheet_.pdev(), 4);
  for (const bool moved_before : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (moved_before ? ", origin moved before" : ""));
      if (moved_before) {
        // Moving the origin first checks that a failing stroke leaves pvScan0 wherever it found
        // it.
        DrvStrokeAndFillPath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, &line_, nullptr, nullptr, kCopyPen,
                             0);
      }
      PVOID found = sheet_.surface()->pvScan0;
      const ULONG colour = c.brush != nullptr ? c.brush->iSolidColor : 0;
      sheet_.pdev().page.page_drawn = false;
      EXPECT_FALSE(DrvStrokePath(sheet_.surface(), &path_, nullptr, nullptr, c.brush, nullptr, &line_, kCopyPen));
      // The refused stroke still counts as drawing on the page.
      EXPECT_TRUE(sheet_.pdev().page.page_drawn);
      EXPECT_EQ(sheet_.surface()->pvScan0, found);
      if (c.brush != nullptr) {
        EXPECT_EQ(c.brush->iSolidColor, colour);
      }
      EXPECT_TRUE(MaskFilledWith(c.mask_fill));
      EXPECT_EQ(sheet_.page(), before_);
      // Resets the origin so the next case starts from the page itself.
      sheet_.surface()->pvScan0 = Page();
    }
  }
}

TEST_F(PathHooks, AStrokeWithoutAMaskBufferFails) {
  // Without a mask buffer the stroke fails before touching page or origin.
  sheet_.pdev().stroke_mask = nullptr;
  EXPECT_FALSE(DrvStrokePath(sheet_.surface(), &path_, nullptr, nullptr, nullptr, nullptr, &line_, kCopyPen));
  EXPECT_EQ(sheet_.surface()->pvScan0, Page());
  EXPECT_EQ(sheet_.page(), before_);
}

TEST(PathHooksWithoutPdev, RefuseASurfaceThatIsNotTheDrivers) {
  // A zeroed SURFOBJ that no driver call set up; null surfaces are refused too, and this one's
  // pvScan0 stays null.
  SURFOBJ stranger{};
  PATHOBJ path{};
  EXPECT_FALSE(DrvStrokePath(&stranger, &path, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen));
  EXPECT_FALSE(DrvStrokePath(nullptr, &path, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen));
  EXPECT_FALSE(DrvFillPath(nullptr, &path, nullptr, nullptr, nullptr, kCopyPen, 0));
  EXPECT_FALSE(DrvStrokeAndFillPath(&stranger, &path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen, 0));
  EXPECT_EQ(stranger.pvScan0, nullptr);
}

}  // namespace
}  // namespace harlune
