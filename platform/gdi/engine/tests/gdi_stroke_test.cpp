// Paths and strokes: PATHOBJ enumeration, cosmetic lines in every octant
// against a reference of the line's ideal pixels, clipping, wide lines,
// the mix and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using platform::gdi::Bitmap;
using platform::gdi::Brush;
using platform::gdi::ClipRegion;
using platform::gdi::EngineBitmap;
using platform::gdi::Palette;
using platform::gdi::Path;
using platform::gdi::PathObject;

constexpr LONG kSize = 64;

POINTFIX Px(double x, double y) {
  return {static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// A white 1-bit canvas; drawn pixels are black (index 0).
struct Canvas {
  EngineBitmap bitmap;
  explicit Canvas(LONG size = kSize) : bitmap(*EngineBitmap::Create(White(size))) {}
  static Bitmap White(LONG size) {
    Bitmap image = Bitmap::Blank(BMF_1BPP, size, size, {RGB(0, 0, 0), RGB(255, 255, 255)});
    std::fill(image.bits.begin(), image.bits.end(), 0xFF);
    return image;
  }
  bool Black(LONG x, LONG y) const {
    SURFOBJ* so = bitmap.surface();
    auto* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
    return !(row[x / 8] & (0x80 >> (x % 8)));
  }
  std::set<std::pair<LONG, LONG>> BlackPixels() const {
    std::set<std::pair<LONG, LONG>> out;
    for (LONG y = 0; y < kSize; ++y) {
      for (LONG x = 0; x < kSize; ++x) {
        if (Black(x, y)) out.insert({x, y});
      }
    }
    return out;
  }
  BOOL Stroke(const Path& path, CLIPOBJ* clip = nullptr, LINEATTRS line = Cosmetic(), MIX mix = 0x0D0D) {
    PathObject object(path);
    Brush pen = Brush::Solid(RGB(0, 0, 0), Palette::Monochrome());
    POINTL origin{0, 0};
    return EngStrokePath(bitmap.surface(), object.get(), clip, nullptr, pen.get(), &origin, &line, mix);
  }
  static LINEATTRS Cosmetic() {
    LINEATTRS line{};
    line.elWidth.l = 1;
    return line;
  }
};

LINEATTRS Wide(float width, ULONG end_cap, ULONG join = JOIN_ROUND) {
  LINEATTRS line{};
  line.fl = LA_GEOMETRIC;
  line.elWidth.e = width;
  line.iEndCap = end_cap;
  line.iJoin = join;
  return line;
}

// ---- Enumeration ----

TEST(PathObject, EnumeratesFiguresAsTheyWereBuiltAndBoundsEveryPoint) {
  Path path;
  path.MoveTo(Px(1, 2));
  path.LineTo(Px(10, 2));
  path.LineTo(Px(10, 8));
  path.BezierTo(Px(12, 9), Px(14, -3), Px(20, 4));
  path.CloseFigure();
  path.MoveTo(Px(30, 30));
  path.LineTo(Px(31, 40));
  PathObject object(path);
  EXPECT_EQ(object.get()->cCurves, 5u);  // 3 lines, 1 bezier, 1 closing line
  EXPECT_EQ(object.get()->fl & PO_BEZIERS, PO_BEZIERS);

  // The batches, read back into a path, give the same path.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    PATHOBJ_vEnumStart(object.get());
    Path rebuilt;
    std::vector<FLONG> flags;
    PATHDATA data;
    BOOL more = TRUE;
    while (more) {
      more = PATHOBJ_bEnum(object.get(), &data);
      flags.push_back(data.flags);
      ULONG i = 0;
      if (data.flags & PD_BEGINSUBPATH) rebuilt.MoveTo(data.pptfx[i++]);
      if (data.flags & PD_BEZIERS) {
        ASSERT_EQ((data.count - i) % 3, 0u);
        for (; i < data.count; i += 3) rebuilt.BezierTo(data.pptfx[i], data.pptfx[i + 1], data.pptfx[i + 2]);
      } else {
        for (; i < data.count; ++i) rebuilt.LineTo(data.pptfx[i]);
      }
      if (data.flags & PD_CLOSEFIGURE) rebuilt.CloseFigure();
    }
    EXPECT_EQ(rebuilt, path);
    std::vector<FLONG> expected = {PD_BEGINSUBPATH, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE,
                                   PD_BEGINSUBPATH | PD_ENDSUBPATH};
    EXPECT_EQ(flags, expected);
  }
  RECTFX bounds;
  PATHOBJ_vGetBounds(object.get(), &bounds);
  EXPECT_EQ(bounds.xLeft, 16);
  EXPECT_EQ(bounds.yTop, -3 * 16);
  EXPECT_EQ(bounds.xRight, 31 * 16);
  EXPECT_EQ(bounds.yBottom, 40 * 16);
}

TEST(PathObject, GivesNothingForAPathTheEngineDidNotMake) {
  PATHOBJ made_up{0, 3};
  PATHDATA data{7, 7, nullptr};
  SetLastError(0);
  EXPECT_FALSE(PATHOBJ_bEnum(&made_up, &data));
  EXPECT_EQ(data.count, 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  RECTFX bounds{1, 1, 1, 1};
  PATHOBJ_vGetBounds(&made_up, &bounds);
  EXPECT_EQ(bounds.xRight, 0);
}

// ---- Cosmetic lines ----

// What a one-pixel line from (x0, y0) towards (x1, y1) must draw: one pixel
// for each step of the major axis, start included and end left out, each
// no more than half a pixel from the ideal line.
void ExpectIdealLine(const std::set<std::pair<LONG, LONG>>& drawn, LONG x0, LONG y0, LONG x1, LONG y1) {
  LONG dx = x1 - x0, dy = y1 - y0;
  bool x_major = std::abs(dx) >= std::abs(dy);
  LONG major = x_major ? std::abs(dx) : std::abs(dy);
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(major));
  EXPECT_TRUE(drawn.contains({x0, y0}));
  EXPECT_FALSE(drawn.contains({x1, y1}));
  std::set<LONG> steps;
  for (auto [x, y] : drawn) {
    double t = x_major ? static_cast<double>(x - x0) / dx : static_cast<double>(y - y0) / dy;
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    double ideal_minor = x_major ? y0 + t * dy : x0 + t * dx;
    double minor = x_major ? y : x;
    EXPECT_LE(std::fabs(minor - ideal_minor), 0.5 + 1e-9) << x << "," << y;
    steps.insert(x_major ? x : y);
  }
  EXPECT_EQ(steps.size(), drawn.size());  // one pixel per step
}

struct Direction {
  LONG dx;
  LONG dy;
};
constexpr Direction kOctants[] = {{23, 7},  {7, 23},  {-7, 23}, {-23, 7}, {-23, -7}, {-7, -23}, {7, -23},
                                  {23, -7}, {20, 0},  {0, 20},  {-20, 0}, {0, -20},  {15, 15},  {-15, -15},
                                  {15, -15}, {22, 11}};

TEST(EngStrokePath, DrawsACosmeticLineInEveryOctantAsTheIdealLine) {
  for (const Direction& d : kOctants) {
    SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
    Canvas canvas;
    Path path;
    // A start a little off the pixel still rounds to it.
    path.MoveTo({32 * 16 + 3, 32 * 16 - 5});
    path.LineTo(Px(32 + d.dx, 32 + d.dy));
    ASSERT_TRUE(canvas.Stroke(path)) << GetLastError();
    ExpectIdealLine(canvas.BlackPixels(), 32, 32, 32 + d.dx, 32 + d.dy);
  }
}

TEST(EngStrokePath, DrawsOnlyInsideTheClip) {
  std::vector<RECTL> one{{30, 20, 45, 50}};
  std::vector<RECTL> two{{0, 0, 36, 34}, {40, 36, 64, 64}};
  for (const auto& rectangles : {one, two}) {
    SCOPED_TRACE(rectangles.size());
    ClipRegion clip(rectangles);
    for (const Direction& d : kOctants) {
      SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
      Canvas whole, clipped;
      Path path;
      path.MoveTo(Px(32, 32));
      path.LineTo(Px(32 + d.dx, 32 + d.dy));
      ASSERT_TRUE(whole.Stroke(path));
      ASSERT_TRUE(clipped.Stroke(path, clip.get()));
      std::set<std::pair<LONG, LONG>> expected;
      for (auto [x, y] : whole.BlackPixels()) {
        for (const RECTL& r : rectangles) {
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) expected.insert({x, y});
        }
      }
      EXPECT_EQ(clipped.BlackPixels(), expected);
    }
  }
}

TEST(EngStrokePath, ClosesAFigureAndLeavesNoGapAtItsCorners) {
  Canvas canvas;
  Path path;
  path.MoveTo(Px(10, 10));
  path.LineTo(Px(30, 10));
  path.LineTo(Px(30, 20));
  path.LineTo(Px(10, 20));
  path.CloseFigure();
  ASSERT_TRUE(canvas.Stroke(path));
  // The outline of the rectangle 10..30 x 10..20: 2 * (20 + 10) pixels.
  auto drawn = canvas.BlackPixels();
  EXPECT_EQ(drawn.size(), 60u);
  for (auto [x, y] : drawn) EXPECT_TRUE(x == 10 || x == 30 || y == 10 || y == 20) << x << "," << y;
}

// ---- Wide lines ----

TEST(EngStrokePath, CoversAWideLineWithItsCaps) {
  struct Case {
    const char* name;
    ULONG cap;
    LONG left;   // first column drawn on the line's row
    LONG right;  // one past the last
  };
  constexpr Case kCases[] = {{"butt", ENDCAP_BUTT, 10, 40}, {"square", ENDCAP_SQUARE, 7, 43}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    Path path;
    path.MoveTo(Px(10, 20));
    path.LineTo(Px(40, 20));
    ASSERT_TRUE(canvas.Stroke(path, nullptr, Wide(6, c.cap))) << GetLastError();
    // Six rows: 17..22, each from left to right.
    std::set<std::pair<LONG, LONG>> expected;
    for (LONG y = 17; y < 23; ++y) {
      for (LONG x = c.left; x < c.right; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(canvas.BlackPixels(), expected);
  }
}

TEST(EngStrokePath, RoundsTheCapsAndCoversADiagonalByItsArea) {
  Canvas round;
  Path flat;
  flat.MoveTo(Px(10, 20));
  flat.LineTo(Px(40, 20));
  ASSERT_TRUE(round.Stroke(flat, nullptr, Wide(6, ENDCAP_ROUND)));
  EXPECT_TRUE(round.Black(8, 20));
  EXPECT_FALSE(round.Black(6, 20));
  EXPECT_FALSE(round.Black(8, 17));  // the corner a square cap would cover
  EXPECT_TRUE(round.Black(42, 20));

  Canvas diagonal;
  Path slope;
  slope.MoveTo(Px(10, 10));
  slope.LineTo(Px(50, 40));  // 50 pixels long
  ASSERT_TRUE(diagonal.Stroke(slope, nullptr, Wide(4, ENDCAP_BUTT)));
  double area = diagonal.BlackPixels().size();
  EXPECT_NEAR(area, 50.0 * 4.0, 50.0 * 4.0 * 0.08);
  EXPECT_TRUE(diagonal.Black(30, 25));  // on the centre line
  EXPECT_FALSE(diagonal.Black(30, 29));
}

TEST(EngStrokePath, JoinsTheSegmentsOfAWideLine) {
  for (ULONG join : {JOIN_ROUND, JOIN_BEVEL, JOIN_MITER}) {
    SCOPED_TRACE(join);
    Canvas canvas;
    Path path;
    path.MoveTo(Px(10, 40));
    path.LineTo(Px(30, 40));
    path.LineTo(Px(30, 10));
    ASSERT_TRUE(canvas.Stroke(path, nullptr, Wide(6, ENDCAP_BUTT, join)));
    // The outer corner is filled by the join, not left notched.
    EXPECT_TRUE(canvas.Black(31, 41));
    EXPECT_FALSE(canvas.Black(35, 45));
  }
}

// ---- Colour, mix and refusals ----

TEST(EngStrokePath, CombinesThePenByTheForegroundMix) {
  Path path;
  path.MoveTo(Px(5, 5));
  path.LineTo(Px(25, 5));
  Canvas xored;
  ASSERT_TRUE(xored.Stroke(path, nullptr, Canvas::Cosmetic(), R2_NOTXORPEN));  // black pen: inverts white
  EXPECT_EQ(xored.BlackPixels().size(), 20u);
  ASSERT_TRUE(xored.Stroke(path, nullptr, Canvas::Cosmetic(), R2_NOTXORPEN));
  EXPECT_TRUE(xored.BlackPixels().empty());
  Canvas untouched;
  ASSERT_TRUE(untouched.Stroke(path, nullptr, Canvas::Cosmetic(), (R2_COPYPEN << 8) | R2_NOP));
  EXPECT_TRUE(untouched.BlackPixels().empty());
}

TEST(EngStrokePath, DrawsTheBrushColourOnATwentyFourBitSurface) {
  auto bitmap = EngineBitmap::Create(Bitmap::Blank(BMF_24BPP, 16, 4));
  Path path;
  path.MoveTo(Px(2, 1));
  path.LineTo(Px(6, 1));
  PathObject object(path);
  Brush red = Brush::Solid(RGB(255, 0, 0), Palette::Bgr());
  LINEATTRS line = Canvas::Cosmetic();
  ASSERT_TRUE(EngStrokePath(bitmap->surface(), object.get(), nullptr, nullptr, red.get(), nullptr, &line, R2_COPYPEN));
  auto* row = static_cast<const BYTE*>(bitmap->surface()->pvScan0) + bitmap->surface()->lDelta;
  for (LONG x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    bool drawn = x >= 2 && x < 6;
    EXPECT_EQ(row[3 * x + 0], 0);                    // blue
    EXPECT_EQ(row[3 * x + 2], drawn ? 255 : 0);      // red
  }
}

TEST(EngStrokePath, RefusesWhatItCannotDraw) {
  Canvas canvas;
  Path path;
  path.MoveTo(Px(1, 1));
  path.LineTo(Px(9, 1));
  PathObject object(path);
  PATHOBJ made_up{0, 1};
  Brush pen = Brush::Solid(RGB(0, 0, 0), Palette::Monochrome());
  FLOAT_LONG style[2] = {};
  struct Case {
    const char* name;
    PATHOBJ* path;
    LINEATTRS line;
    MIX mix;
    DWORD error;
  };
  LINEATTRS styled = Canvas::Cosmetic();
  styled.fl = LA_STYLED;
  LINEATTRS with_array = Canvas::Cosmetic();
  with_array.cstyle = 2;
  with_array.pstyle = style;
  LINEATTRS endless = Wide(INFINITY, ENDCAP_BUTT);
  const Case cases[] = {
      {"styled", object.get(), styled, R2_COPYPEN, ERROR_NOT_SUPPORTED},
      {"style array", object.get(), with_array, R2_COPYPEN, ERROR_NOT_SUPPORTED},
      {"foreign path", &made_up, Canvas::Cosmetic(), R2_COPYPEN, ERROR_INVALID_PARAMETER},
      {"infinite width", object.get(), endless, R2_COPYPEN, ERROR_INVALID_PARAMETER},
      {"no ROP2", object.get(), Canvas::Cosmetic(), 0, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    LINEATTRS line = c.line;
    EXPECT_FALSE(EngStrokePath(canvas.bitmap.surface(), c.path, nullptr, nullptr, pen.get(), nullptr, &line, c.mix));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(canvas.BlackPixels().empty());
  }
}

}  // namespace
