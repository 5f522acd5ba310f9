// A recorded page mapped onto the playing page: edges and points rounded
// to the nearest pixel one by one, mirrors kept, calls that shrink to
// nothing dropped, text and geometric lines scaled, and pages that need no
// fitting (the same size, or no recorded size) played as drawn.
#include <gtest/gtest.h>

#include "gdi_journal_page_fit.h"

namespace {

using platform::gdi::BitmapDraw;
using platform::gdi::PathDraw;
using platform::gdi::TextDraw;
using platform::gdi::internal::PageFit;

BitmapDraw DrawOn(RECTL destination) {
  BitmapDraw draw;
  draw.destination = destination;
  draw.source = platform::gdi::Bitmap::Blank(BMF_1BPP, 4, 4);
  return draw;
}

TEST(JournalPageFit, MapsEachEdgeToTheNearestPixelOfThePlayingPage) {
  // 1628 x 2128 recorded (a Letter page at 200 dpi), 991 x 1295 played
  // (the same page at zoom 609 for two pages a sheet).
  const PageFit fit({1628, 2128}, {991, 1295});
  ASSERT_FALSE(fit.identity());
  struct Case {
    RECTL recorded;
    RECTL played;
  };
  constexpr Case kCases[] = {
      {{0, 0, 1628, 2128}, {0, 0, 991, 1295}},          // the whole page
      {{0, 0, 814, 1064}, {0, 0, 496, 648}},            // 495.5 and 647.5 round up
      {{1628, 2128, 0, 0}, {991, 1295, 0, 0}},          // a mirror stays a mirror
      {{-100, -1, 100, 1}, {-61, -1, 61, 1}},           // off the page too: -60.9 and -0.6
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.recorded.left) + "," + std::to_string(c.recorded.top));
    auto fitted = fit.Fit(DrawOn(c.recorded));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->destination.left, c.played.left);
    EXPECT_EQ(fitted->destination.top, c.played.top);
    EXPECT_EQ(fitted->destination.right, c.played.right);
    EXPECT_EQ(fitted->destination.bottom, c.played.bottom);
  }
  // Two calls that meet on the recorded page meet on the played one.
  auto left = fit.Fit(DrawOn({0, 0, 777, 10}));
  auto right = fit.Fit(DrawOn({777, 0, 1628, 10}));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->destination.right, right->destination.left);
  // A call narrower than a played pixel covers none.
  EXPECT_FALSE(fit.Fit(DrawOn({1, 10, 2, 200})));  // 0.6 and 1.2 both round to 1
}

TEST(JournalPageFit, ScalesTextByTheVerticalRatioAndGeometricLinesByTheMean) {
  const PageFit fit({200, 100}, {100, 25});
  TextDraw text;
  text.face = u"DejaVu Sans";
  text.size_px = 40;
  text.origin = {51, 99};
  TextDraw fitted = fit.Fit(text);
  EXPECT_EQ(fitted.size_px, 10);
  EXPECT_EQ(fitted.origin.x, 26);  // 25.5 rounds up
  EXPECT_EQ(fitted.origin.y, 25);  // 24.75
  text.size_px = 1;
  EXPECT_EQ(fit.Fit(text).size_px, 1) << "a text keeps at least a pixel";

  PathDraw path;
  path.path.MoveTo({16 * 200, 16 * 100});
  path.path.LineTo({8, 8});
  path.line.geometric = true;
  path.line.width_px = 8.0f;
  PathDraw narrow = fit.Fit(path);
  ASSERT_EQ(narrow.path.figures().size(), 1u);
  EXPECT_EQ(narrow.path.figures()[0].start.x, 16 * 100);
  EXPECT_EQ(narrow.path.figures()[0].start.y, 16 * 25);
  EXPECT_EQ(narrow.path.figures()[0].runs[0].points[0].x, 4);
  EXPECT_EQ(narrow.path.figures()[0].runs[0].points[0].y, 2);
  EXPECT_FLOAT_EQ(narrow.line.width_px, 8.0f * (0.5f + 0.25f) / 2);
  path.line.geometric = false;
  path.line.width_px = 1.0f;
  EXPECT_FLOAT_EQ(fit.Fit(path).line.width_px, 1.0f) << "a cosmetic line stays one pixel";
}

TEST(JournalPageFit, PlaysAsDrawnWhatNeedsNoFitting) {
  const BitmapDraw draw = DrawOn({3, 4, 50, 60});
  for (const PageFit& fit : {PageFit({64, 48}, {64, 48}), PageFit({0, 0}, {32, 24}), PageFit({64, 48}, {0, 0})}) {
    EXPECT_TRUE(fit.identity());
    auto same = fit.Fit(draw);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, draw);
  }
}

}  // namespace
