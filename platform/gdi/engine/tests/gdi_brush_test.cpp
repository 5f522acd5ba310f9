// Brushes: solid colours in the target's values, pattern brushes, and the
// driver's realization through BRUSHOBJ_pvGetRbrush.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_test_images.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using platform::gdi::Bitmap;
using platform::gdi::Brush;
using platform::gdi::Palette;

// A DrvRealizeBrush that records what it was given and realizes the brush
// as a copy of its pattern's first row byte, unless told to refuse.
struct RealizeLog {
  int calls = 0;
  bool refuse = false;
  SURFOBJ* target = nullptr;
  SIZEL pattern_size{};
  ULONG pattern_format = 0;
  std::vector<ULONG> xlate;
  ULONG hatch = 0;
};
RealizeLog g_realize;

BOOL WINAPI CountingRealize(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                            ULONG iHatch) {
  ++g_realize.calls;
  g_realize.target = psoTarget;
  g_realize.pattern_size = psoPattern->sizlBitmap;
  g_realize.pattern_format = psoPattern->iBitmapFormat;
  g_realize.hatch = iHatch;
  g_realize.xlate.clear();
  if (ULONG* table = XLATEOBJ_piVector(pxlo)) g_realize.xlate.assign(table, table + pxlo->cEntries);
  if (g_realize.refuse) return FALSE;
  auto* realized = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 32));
  if (!realized) return FALSE;
  realized[0] = static_cast<const BYTE*>(psoPattern->pvScan0)[0];
  return TRUE;
}

Bitmap Checker() {
  Bitmap pattern = Bitmap::Blank(BMF_1BPP, 8, 8, {RGB(0, 0, 0), RGB(255, 255, 255)});
  for (LONG y = 0; y < 8; ++y) pattern.bits[static_cast<std::size_t>(y) * 4] = (y % 2) ? 0x55 : 0xAA;
  return pattern;
}

TEST(BrushObj, RealizesAPatternBrushOnceThroughTheDriver) {
  g_realize = {};
  gdi_test::TestImage target(BMF_1BPP, 16, 16, true);
  auto brush = Brush::Pattern(Checker(), Palette::Monochrome());
  ASSERT_TRUE(brush);
  EXPECT_EQ(brush->get()->iSolidColor, BRUSHOBJ_NOT_SOLID);
  brush->BindDriver(CountingRealize, target.surface(), Palette::Rgb());

  void* first = BRUSHOBJ_pvGetRbrush(brush->get());
  void* second = BRUSHOBJ_pvGetRbrush(brush->get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(brush->get()->pvRbrush, first);
  EXPECT_EQ(g_realize.calls, 1) << "one realization per brush";
  EXPECT_EQ(static_cast<BYTE*>(first)[0], 0xAA);
  EXPECT_EQ(g_realize.target, target.surface());
  EXPECT_EQ(g_realize.pattern_size.cx, 8);
  EXPECT_EQ(g_realize.pattern_format, BMF_1BPP);
  EXPECT_EQ(g_realize.hatch, HS_DDI_MAX);
  EXPECT_EQ(g_realize.xlate, (std::vector<ULONG>{0x000000, 0xFFFFFF})) << "the pattern's colours as the driver's";

  // Another brush is realized again.
  auto other = Brush::Pattern(Checker(), Palette::Monochrome());
  other->BindDriver(CountingRealize, target.surface(), Palette::Rgb());
  EXPECT_NE(BRUSHOBJ_pvGetRbrush(other->get()), nullptr);
  EXPECT_EQ(g_realize.calls, 2);
}

TEST(BrushObj, GivesNoRealizationWhereNoneCanBeMade) {
  struct Case {
    const char* what;
    bool solid;
    bool bind;
    bool refuse;
    int calls;
  };
  const Case cases[] = {
      {"a solid brush", true, true, false, 0},
      {"a brush bound to no driver", false, false, false, 0},
      {"a driver that refuses, asked twice", false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_realize = {};
    g_realize.refuse = c.refuse;
    gdi_test::TestImage target(BMF_1BPP, 8, 8, true);
    std::optional<Brush> brush =
        c.solid ? Brush::Solid(RGB(255, 0, 0), Palette::Rgb()) : Brush::Pattern(Checker(), Palette::Monochrome());
    if (c.bind) brush->BindDriver(CountingRealize, target.surface(), Palette::Rgb());
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush->get()), nullptr);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush->get()), nullptr);
    EXPECT_EQ(g_realize.calls, c.calls);
  }
  BRUSHOBJ foreign{};
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&foreign), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&foreign, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(BrushObj, SolidColoursAreTheTargetsValues) {
  struct Case {
    const char* what;
    Palette target;
    COLORREF colour;
    ULONG value;
  };
  const Case cases[] = {
      {"RGB device", Palette::Rgb(), RGB(0x12, 0x34, 0x56), 0x563412},
      {"BGR surface", Palette::Bgr(), RGB(0x12, 0x34, 0x56), 0x123456},
      {"dark grey on black and white", Palette::Monochrome(), RGB(90, 90, 90), 0},
      {"light grey on black and white", Palette::Monochrome(), RGB(200, 200, 200), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Brush::Solid(c.colour, c.target).get()->iSolidColor, c.value);
  }
}

TEST(BrushObj, PaintsItsPatternFromTheBrushOrigin) {
  gdi_test::TestImage target(BMF_1BPP, 20, 10, false);
  auto brush = Brush::Pattern(Checker(), Palette::Monochrome());
  RECTL rect{1, 1, 19, 9};
  POINTL origin{3, 2};
  ASSERT_TRUE(EngBitBlt(target.surface(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush->get(),
                        &origin, 0xF0F0));
  for (LONG y = 0; y < 10; ++y) {
    for (LONG x = 0; x < 20; ++x) {
      bool inside = x >= 1 && x < 19 && y >= 1 && y < 9;
      // The checker: pattern pixel (px, py) is white where px + py is even.
      ULONG expected = inside ? (((x - origin.x) + (y - origin.y)) % 2 == 0 ? 1u : 0u) : 0u;
      ASSERT_EQ(target.Get(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
