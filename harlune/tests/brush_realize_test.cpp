// DrvRealizeBrush and LookupBrush through the engine's brush objects: the
// record's fields and bits, the three reductions, the brush numbers, and
// what LookupBrush answers for every kind of brush.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "blit_test_sheet.h"
#include "brush_lookup.h"
#include "brush_reduction.h"
#include "driver_hooks.h"
#include "realized_brush.h"

namespace harlune {
namespace {

using platform::gdi::Brush;
using platform::gdi::ColorTranslation;
using platform::gdi::EngineBitmap;
using platform::gdi::Palette;
using testing::DeviceSheet;
using testing::MonoImage;
using testing::TestBitmap;

const RealizedBrush* Realize(Brush& brush, DeviceSheet& sheet) {
  brush.BindDriver(&DrvRealizeBrush, sheet.surface(), Palette::Rgb());
  return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush.get()));
}

std::vector<BYTE> RowsOf(const RealizedBrush& brush) {
  const BYTE* bits = PatternBitsOf(brush);
  return {bits, bits + static_cast<std::ptrdiff_t>(brush.stride) * brush.height};
}

TEST(DrvRealizeBrush, OneBitPatternKeepsItsBitsAndColours) {
  DeviceSheet sheet(32, 8);
  TestBitmap bits(8, 8);
  const BYTE kRows[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) bits.SetPixel(x, y, ((kRows[y] >> (7 - x)) & 1) != 0);
  auto brush = Brush::Pattern(MonoImage(bits, 0x0000FF, 0x00FF00), Palette::Rgb());
  const RealizedBrush* realized = Realize(*brush, sheet);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->foreground, 0x00FF00u);  // index 1
  EXPECT_EQ(realized->background, 0x0000FFu);  // index 0
  EXPECT_EQ(realized->width, 8);
  EXPECT_EQ(realized->height, 8);
  EXPECT_EQ(realized->stride, 1);  // an 8 x 8 pattern is packed
  EXPECT_EQ(realized->format, BMF_1BPP);
  EXPECT_EQ(realized->hatch, HS_DDI_MAX);
  EXPECT_EQ(realized->pattern_brush, 1u);
  EXPECT_EQ(realized->given_width, 8);
  EXPECT_EQ(realized->given_height, 8);
  EXPECT_EQ(RowsOf(*realized), std::vector<BYTE>(std::begin(kRows), std::end(kRows)));

  ULONG colour = 0;
  const RealizedBrush* found = nullptr;
  EXPECT_EQ(LookupBrush(sheet.pdev(), brush->get(), colour, found, 0xF0F0), kBrushColourOrHatch);
  EXPECT_EQ(found, realized);
  EXPECT_EQ(colour, 0x00FF00u);
}

TEST(DrvRealizeBrush, BottomUpPatternIsStoredTopRowFirst) {
  DeviceSheet sheet(32, 8);
  // A 12 x 5 bitmap laid bottom up in memory (no BMF_TOPDOWN): row y of the
  // picture holds the byte 0x10 * y in its first byte.
  HBITMAP handle = EngCreateBitmap(SIZEL{12, 5}, 0, BMF_1BPP, 0, nullptr);
  SURFOBJ* pattern = EngLockSurface(reinterpret_cast<HSURF>(handle));
  ASSERT_NE(pattern, nullptr);
  ASSERT_LT(pattern->lDelta, 0);
  for (LONG y = 0; y < 5; ++y) static_cast<BYTE*>(pattern->pvScan0)[y * pattern->lDelta] = static_cast<BYTE>(0x10 * (y + 1));
  auto brush = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0, 0xFFFFFF), Palette::Rgb());
  ColorTranslation xlate(Palette::Monochrome(), Palette::Rgb());
  ASSERT_TRUE(DrvRealizeBrush(brush->get(), sheet.surface(), pattern, nullptr, xlate.get(), HS_DDI_MAX));
  const auto* realized = static_cast<const RealizedBrush*>(brush->get()->pvRbrush);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->stride, -pattern->lDelta);
  for (LONG y = 0; y < 5; ++y) EXPECT_EQ(PatternBitsOf(*realized)[y * realized->stride], 0x10 * (y + 1)) << y;
  EngUnlockSurface(pattern);
  EngDeleteSurface(reinterpret_cast<HSURF>(handle));
}

TEST(DrvRealizeBrush, ReducesColourPatternsByTheConfiguredMethod) {
  struct Case {
    const char* name;
    WORD method;
    WORD threshold;
    COLORREF colour;     // every pixel (0x00BBGGRR)
    BYTE expected_row;   // each row of the 8 x 8 result
  };
  const Case kCases[] = {
      {"threshold 50", kReduceByThreshold, 50, 0xFF0F00, 0xFF},  // blue FF, green 0F, red 00: 12 of 24 bits
      {"threshold 51", kReduceByThreshold, 51, 0xFF0F00, 0x00},
      {"engine copies white", kReduceByEngine, 0, 0xFFFFFF, 0xFF},
      {"engine copies black", kReduceByEngine, 0, 0x000000, 0x00},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceSheet sheet(32, 8);
    sheet.pdev().reg_entry.brush_color_reduction_method = c.method;
    sheet.pdev().reg_entry.brush_color_reduction_threshold = c.threshold;
    auto brush = Brush::Pattern(testing::Image24(8, 8, [&](LONG, LONG) { return c.colour; }), Palette::Rgb());
    const RealizedBrush* realized = Realize(*brush, sheet);
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->foreground, raster::kWhite);
    EXPECT_EQ(realized->background, raster::kBlack);
    EXPECT_EQ(RowsOf(*realized), std::vector<BYTE>(8, c.expected_row));
  }
  // Error diffusion of rows of grey 128: each row alternates from white.
  DeviceSheet sheet(32, 8);
  sheet.pdev().reg_entry.brush_color_reduction_method = kReduceByErrorDiffusion;
  auto grey = Brush::Pattern(testing::Image24(8, 1, [](LONG, LONG) { return COLORREF{0x808080}; }), Palette::Rgb());
  const RealizedBrush* realized = Realize(*grey, sheet);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(PatternBitsOf(*realized)[0], 0xAA);
}

TEST(DrvRealizeBrush, NumbersBrushesPerPdevAndSkipsZero) {
  DeviceSheet sheet(32, 8);
  std::vector<WORD> numbers;
  sheet.pdev().brush_count = 0xFFFE;
  for (int i = 0; i < 3; ++i) {
    auto brush = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0, 0xFFFFFF), Palette::Rgb());
    const RealizedBrush* realized = Realize(*brush, sheet);
    ASSERT_NE(realized, nullptr);
    numbers.push_back(realized->number);
  }
  EXPECT_EQ(numbers, (std::vector<WORD>{0xFFFF, 1, 2}));
}

TEST(DrvRealizeBrush, RefusesMissingOrDevicePatterns) {
  DeviceSheet sheet(32, 8);
  auto brush = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0, 0xFFFFFF), Palette::Rgb());
  HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_1BPP);
  SURFOBJ* device_pattern = EngLockSurface(device);
  EXPECT_FALSE(DrvRealizeBrush(brush->get(), sheet.surface(), nullptr, nullptr, nullptr, HS_DDI_MAX));
  EXPECT_FALSE(DrvRealizeBrush(brush->get(), sheet.surface(), device_pattern, nullptr, nullptr, HS_DDI_MAX));
  EXPECT_EQ(brush->get()->pvRbrush, nullptr);
  EngUnlockSurface(device_pattern);
  EngDeleteSurface(device);
}

TEST(LookupBrush, AnswersForEveryKindOfBrush) {
  DeviceSheet sheet(32, 8);
  auto solid = Brush::Solid(0x123456, Palette::Rgb());
  auto hatch = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0x0000FF, 0xFF0000), Palette::Rgb(), HS_CROSS);
  hatch->BindDriver(&DrvRealizeBrush, sheet.surface(), Palette::Rgb());
  auto unbound = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0, 0xFFFFFF), Palette::Rgb());
  // A realization with neither a hatch style nor the pattern flag.
  RealizedBrush plain_record{};
  plain_record.hatch = HS_DDI_MAX;
  plain_record.foreground = 0x00ABCD;
  BRUSHOBJ plain{BRUSHOBJ_NOT_SOLID, &plain_record, 0};

  struct Case {
    const char* name;
    BRUSHOBJ* brush;
    ULONG rop4;
    int result;
    ULONG colour;
    bool realized;
  };
  const Case kCases[] = {
      {"no brush, source copy", nullptr, 0xCCCC, kBrushColourOrHatch, raster::kWhite, false},
      {"no brush, blackness", nullptr, 0x0000, kBrushColourOrHatch, raster::kBlack, false},
      {"no brush, ROP4 below 256", nullptr, 0x00CC, kBrushColourOrHatch, raster::kBlack, false},
      {"no brush, low byte 0", nullptr, 0x1100, kBrushColourOrHatch, raster::kBlack, false},
      {"solid", solid.get(), 0xF0F0, kBrushColourOrHatch, 0x123456, false},
      {"hatch", hatch->get(), 0xF0F0, kBrushColourOrHatch, 0xFF0000, true},
      {"cannot be realized", unbound->get(), 0xF0F0, kBrushNotRealized, 0xDEAD, false},
      {"other pattern", &plain, 0xF0F0, kBrushOtherPattern, 0x00ABCD, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ULONG colour = 0xDEAD;
    const RealizedBrush* realized = reinterpret_cast<const RealizedBrush*>(&colour);
    EXPECT_EQ(LookupBrush(sheet.pdev(), c.brush, colour, realized, c.rop4), c.result);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(realized != nullptr, c.realized);
  }
}

TEST(DrvBitBlt, BrushThatCannotBeRealizedDrawsNothingAndSucceeds) {
  DeviceSheet sheet(32, 8);
  auto unbound = Brush::Pattern(MonoImage(TestBitmap(8, 8), 0, 0xFFFFFF), Palette::Rgb());
  RECTL target{0, 0, 32, 8};
  EXPECT_TRUE(DrvBitBlt(sheet.surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, unbound->get(),
                        nullptr, 0x0F0F));
  EXPECT_TRUE(std::all_of(sheet.page().begin(), sheet.page().end(), [](BYTE b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace harlune
