// The driver host's text and paths with the test driver: DrvTextOut gets a
// string and a raster font whose glyphs draw what the engine draws itself,
// a declined fill becomes a region painted through DrvPaint or DrvBitBlt
// with a complex clip, and a banding surface gets the same page.
#include <gtest/gtest.h>

#include <cmath>

#include "gdi_test_support.h"
#include "platform/gdi/driver_host.h"
#include "platform/gdi/engine.h"
#include "temp_machine_root.h"

namespace {

using gdi_test::DriverModule;
using gdi_test::Lines;
using gdi_test::MakeDevmode;
using platform::gdi::DriverHost;
using platform::gdi::Fill;
using platform::gdi::Path;
using platform::gdi::PathDraw;
using platform::gdi::TextDraw;
namespace tgd = test_graphics_driver;

constexpr DWORD kBothHooks = tgd::kHookBitBlt | tgd::kHookCopyBits;
constexpr LONG kWidth = 96, kHeight = 64;

struct Page {
  std::vector<BYTE> bits;
  LONG stride = 0;
  bool Black(LONG x, LONG y) const {
    return !(bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x / 8)] &
             (0x80 >> (x % 8)));
  }
  std::size_t BlackCount() const {
    std::size_t n = 0;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) n += Black(x, y) ? 1 : 0;
    }
    return n;
  }
  bool operator==(const Page& other) const {
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        if (Black(x, y) != other.Black(x, y)) return false;
      }
    }
    return true;
  }
};

class HostDrawingTest : public ::testing::Test {
 protected:
  // One page drawn by `draw` on a device of the given flags; the page and the log.
  template <typename Draw>
  Page DrawPage(DWORD flags, Draw&& draw) {
    driver_.Clear();
    {
      auto host = DriverHost::Load(gdi_test::DriverPath());
      EXPECT_NE(host, nullptr);
      if (!host) return {};
      EXPECT_TRUE(host->EnablePdev(MakeDevmode(flags, kWidth, kHeight, 24), u"Fax", u"Fax", nullptr));
      EXPECT_TRUE(host->EnableSurface());
      EXPECT_TRUE(host->StartDoc(u"Drawing", 1));
      EXPECT_TRUE(host->StartPage());
      draw(*host);
      EXPECT_TRUE(host->EndPage()) << GetLastError();
      EXPECT_TRUE(host->EndDoc(false));
    }
    Page page;
    LONG width = 0, height = 0;
    page.bits = driver_.LastPage(&width, &height, &page.stride);
    EXPECT_EQ(width, kWidth);
    return page;
  }

  bool AnyLineHas(const std::string& first, const std::string& second) {
    for (const std::string& line : Lines(driver_.Log())) {
      if (line.rfind(first, 0) == 0 && line.find(second) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> LinesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(driver_.Log())) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  platform::testing::TempMachineRoot root_;
  DriverModule driver_;
};

TextDraw Text(std::u16string face, std::u16string text, POINTL origin) {
  TextDraw draw;
  draw.face = std::move(face);
  draw.size_px = 18;
  draw.origin = origin;
  draw.text = std::move(text);
  draw.color = RGB(0, 0, 0);
  return draw;
}

TEST_F(HostDrawingTest, HandsTextToDrvTextOutAndItsGlyphsDrawWhatTheEngineDraws) {
  // The second run leaves the page on the right: its clip is cut to the surface.
  std::vector<TextDraw> runs = {Text(u"DejaVu Sans Mono", u"Fax 42", {4, 20}),
                                Text(u"DejaVu Sans", u"Wide text", {50, 50})};
  auto draw_all = [&](DriverHost& host) {
    for (const TextDraw& run : runs) EXPECT_TRUE(host.DrawText(run)) << GetLastError();
  };
  Page engine = DrawPage(kBothHooks, draw_all);
  EXPECT_TRUE(LinesStartingWith("TextOut").empty());
  EXPECT_GT(engine.BlackCount(), 100u);

  struct Case {
    const char* name;
    DWORD flags;
  };
  constexpr Case kCases[] = {{"whole page", kBothHooks | tgd::kHookText},
                             {"bands of 24 rows", kBothHooks | tgd::kHookText | tgd::kBanding}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Page driver = DrawPage(c.flags, draw_all);
    EXPECT_EQ(driver, engine) << "the driver's glyphs from STROBJ and FONTOBJ land where the engine's do";
    auto calls = LinesStartingWith("TextOut");
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls[0].find("TextOut glyphs=6 inc=11 "), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(" font=1 extra=(null) opaque=(null) fore=solid 00000000 mix=d0d at 4,"),
              std::string::npos)
        << calls[0];
  }
  // Without bands the first run fits (a trivial clip), the second is cut.
  DrawPage(kBothHooks | tgd::kHookText, draw_all);
  auto calls = LinesStartingWith("TextOut");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("clip=trivial"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find("clip=rect("), std::string::npos) << calls[1];
  EXPECT_NE(calls[1].find(",96,"), std::string::npos) << calls[1];
}

// A triangle whose corners lie off the pixel grid, so no pixel's point is
// on an edge, and the reference inside test of the even-odd rule.
constexpr double kTriangle[3][2] = {{2.25, 3.5}, {80.75, 9.25}, {22.5, 58.75}};

bool InsideTriangle(double x, double y) {
  bool inside = false;
  for (int i = 0, j = 2; i < 3; j = i++) {
    double xi = kTriangle[i][0], yi = kTriangle[i][1], xj = kTriangle[j][0], yj = kTriangle[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

PathDraw Triangle(PathDraw::Operation operation) {
  PathDraw draw;
  auto fix = [](double v) { return static_cast<FIX>(std::lround(v * 16)); };
  draw.path.MoveTo({fix(kTriangle[0][0]), fix(kTriangle[0][1])});
  draw.path.LineTo({fix(kTriangle[1][0]), fix(kTriangle[1][1])});
  draw.path.LineTo({fix(kTriangle[2][0]), fix(kTriangle[2][1])});
  draw.path.CloseFigure();
  draw.operation = operation;
  draw.brush.kind = Fill::Kind::kSolid;
  draw.brush.color = RGB(0, 0, 0);
  return draw;
}

TEST_F(HostDrawingTest, PaintsADeclinedFillAsARegionOfThePolygon) {
  struct Case {
    const char* name;
    DWORD flags;
    const char* painter;  // the hook that paints the region
    const char* detail;   // and what its log line says
  };
  constexpr Case kCases[] = {
      {"DrvPaint", kBothHooks | tgd::kHookPaths | tgd::kHookPaint, "Paint clip=complex", "mix=d0d"},
      {"DrvBitBlt", kBothHooks | tgd::kHookPaths, "BitBlt", "src=none clip=complex xlate=none rop=f0f0"},
      {"banded DrvPaint", kBothHooks | tgd::kHookPaths | tgd::kHookPaint | tgd::kBanding, "Paint clip=complex",
       "mix=d0d"},
      {"the engine", 0, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Page page = DrawPage(c.flags, [&](DriverHost& host) {
      EXPECT_TRUE(host.DrawPath(Triangle(PathDraw::Operation::kFill))) << GetLastError();
    });
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        ASSERT_EQ(page.Black(x, y), InsideTriangle(x, y)) << x << "," << y;
      }
    }
    if (c.flags & tgd::kHookPaths) {
      auto declined = LinesStartingWith("FillPath");
      ASSERT_FALSE(declined.empty());
      EXPECT_NE(declined[0].find("options=1 declined"), std::string::npos) << declined[0];
      EXPECT_TRUE(AnyLineHas(c.painter, c.detail)) << driver_.Log();
    }
  }
}

// The whole page black, drawn as a bitmap.
void BitmapDrawBlack(DriverHost& host) {
  platform::gdi::BitmapDraw draw;
  draw.destination = {0, 0, kWidth, kHeight};
  draw.source = platform::gdi::Bitmap::Blank(BMF_1BPP, kWidth, kHeight, {RGB(0, 0, 0), RGB(255, 255, 255)});
  EXPECT_TRUE(host.Draw(draw)) << GetLastError();
}

TEST_F(HostDrawingTest, StrokesThroughDrvStrokePathAndFallsBackForStrokeAndFill) {
  PathDraw outline = Triangle(PathDraw::Operation::kStroke);
  outline.line.geometric = true;
  outline.line.width_px = 3;
  Page engine = DrawPage(kBothHooks, [&](DriverHost& host) { EXPECT_TRUE(host.DrawPath(outline)); });
  Page driver = DrawPage(kBothHooks | tgd::kHookPaths, [&](DriverHost& host) { EXPECT_TRUE(host.DrawPath(outline)); });
  EXPECT_EQ(driver, engine);
  auto strokes = LinesStartingWith("StrokePath");
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0],
            "StrokePath curves=3 [11: 36,56 1292,148 360,940] clip=trivial fl=1 join=0 cap=0 width=3 "
            "brush=solid 00000000 mix=3341");

  PathDraw both = Triangle(PathDraw::Operation::kStrokeAndFill);
  both.brush.color = RGB(255, 255, 255);  // a white inside, a black outline
  Page filled = DrawPage(kBothHooks | tgd::kHookPaths | tgd::kHookPaint, [&](DriverHost& host) {
    BitmapDrawBlack(host);
    EXPECT_TRUE(host.DrawPath(both)) << GetLastError();
  });
  EXPECT_FALSE(LinesStartingWith("StrokeAndFillPath").empty());
  EXPECT_FALSE(filled.Black(30, 20)) << "inside: filled white";
  EXPECT_TRUE(filled.Black(90, 60)) << "outside: left black";
  EXPECT_TRUE(filled.Black(40, 6)) << "the top edge: stroked black";
}

}  // namespace
