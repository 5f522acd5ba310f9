// GrayBitBlt and the blit through a clip list, against the pixel model, on
// buffers sized exactly to their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

using testing::RandomColour;
using testing::RandomPattern;
using testing::ReferenceBlit;
using testing::ReferenceBrush;
using testing::ReferenceSource;
using testing::TestBitmap;
using testing::UniformInt;

// A brush in both forms: the engine's and the model's.
struct BrushPair {
  // The brush as the pixel model reads it, with its pattern kept unexpanded.
  ReferenceBrush model;
  // The same pattern expanded at model.scale, which is the form the engine reads.
  ExpandedBrushPattern expanded;
  // The returned brush points at this pair's expanded member, so the pair must outlive it.
  BlitBrush Engine() const { return {model.kind, model.colour, model.background, &expanded}; }
};

// The kind is drawn from 0 to 2 and the scale from 1 to 3. ExpandBrushPattern accepts every scale
// in that range, which is why its result is dereferenced directly.
BrushPair RandomBrush(std::mt19937& random) {
  BrushPair brush;
  brush.model.kind = static_cast<BrushKind>(UniformInt(random, 0, 2));
  brush.model.colour = RandomColour(random);
  brush.model.background = RandomColour(random);
  brush.model.pattern = RandomPattern(random);
  brush.model.scale = UniformInt(random, 1, 3);
  brush.expanded = *ExpandBrushPattern(brush.model.pattern, brush.model.scale);
  return brush;
}

// Width and height are at least 1 and padding is 0 or 1 byte. About one bitmap in four is bottom
// up, with a negative stride. With no padding, the last row ends exactly at the buffer's end.
TestBitmap RandomBitmap(std::mt19937& random, int max_width, int max_height) {
  TestBitmap bitmap(UniformInt(random, 1, max_width), UniformInt(random, 1, max_height), UniformInt(random, 0, 1),
                    UniformInt(random, 0, 3) == 0);
  bitmap.Randomize(random);
  return bitmap;
}

// Moves points by a fixed offset, as a page's cell would.
struct Offset {
  LONG dx;
  LONG dy;
};
// A placement callback that shifts the point in place by the offset its context points at. The
// model applies the same shift itself at placed.
void PlaceByOffset(const void* context, RasterPoint& point) {
  const auto* offset = static_cast<const Offset*>(context);
  point.x += offset->dx;
  point.y += offset->dy;
}

// Over 3000 seeded rounds the test draws random sheets, sources, brushes and codes. The
// destination and source points may lie before or past their bitmaps, and the sizes may run up to
// 16 pixels wide and 8 rows high past the sheet. This exercises clipping against both the sheet
// and the source.
TEST(GrayBitBlt, RandomRectanglesMatchThePixelModel) {
  std::mt19937 random(3106);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    TestBitmap sheet = RandomBitmap(random, 72, 20);
    // About one round in four draws with no source.
    const bool with_source = UniformInt(random, 0, 3) != 0;
    TestBitmap source_bits = RandomBitmap(random, 72, 20);
    const BrushPair brush = RandomBrush(random);
    // random() yields 32 bits, and the cast keeps only the low 8 as the code.
    const auto rop3 = static_cast<BYTE>(random());
    const Offset offset{UniformInt(random, -8, 8), UniformInt(random, -4, 4)};
    const bool placed_in_cell = UniformInt(random, 0, 1) == 0;
    const RasterPoint destination{UniformInt(random, -12, sheet.Width() + 4),
                                  UniformInt(random, -6, sheet.Height() + 2)};
    const RasterPoint source_point{UniformInt(random, -12, source_bits.Width() + 4),
                                   UniformInt(random, -6, source_bits.Height() + 2)};
    // The width or height may be 0, which must draw nothing.
    const LONG width = UniformInt(random, 0, sheet.Width() + 16);
    const LONG height = UniformInt(random, 0, sheet.Height() + 8);
    const BlitSource source{source_bits.ConstView(), RandomColour(random), RandomColour(random)};

    // Copied before the engine runs, so the model starts from the same bytes.
    TestBitmap expected = sheet;
    // The model gets the point already moved by the offset. The engine gets the unmoved point plus
    // the placement, so equal results show that the placement is applied exactly once.
    const RasterPoint placed =
        placed_in_cell ? RasterPoint{destination.x + offset.dx, destination.y + offset.dy} : destination;
    // With no source the model's bits are null, and it treats every source bit as 1.
    ReferenceBlit(expected, placed, source_point, width, height,
                  with_source ? ReferenceSource{&source_bits, source.colour0, source.colour1} : ReferenceSource{}, rop3,
                  brush.model);

    // An empty placement leaves the destination where it is.
    const CellPlacement placement = placed_in_cell ? CellPlacement{&PlaceByOffset, &offset} : CellPlacement{};
    const BlitBrush engine_brush = brush.Engine();
    // Every view here is valid, so the call must report success.
    ASSERT_TRUE(GrayBitBlt(sheet.View(), placement, destination, source_point, width, height,
                           with_source ? &source : nullptr, rop3, engine_brush));
    ASSERT_EQ(sheet.Bytes(), expected.Bytes())
        << "rop " << int{rop3} << " sheet " << sheet.Width() << "x" << sheet.Height() << " at " << placed.x << ","
        << placed.y << " size " << width << "x" << height;
  }
}

// On a 40-pixel sheet (5 bytes per row, no padding), each start from 0 to 15 and each width from 1
// to 24 puts the rectangle's edges at every bit offset. The bits of the first and last bytes that
// lie outside the rectangle must survive.
TEST(GrayBitBlt, PartialFirstAndLastBytesKeepTheirOuterBits) {
  // Every start within two bytes and every width up to three bytes, on a
  // sheet whose rows end exactly where the buffer does.
  constexpr BYTE kCodes[] = {0x00, 0xFF, 0x66, 0x5A, 0xB8};
  std::mt19937 random(8);
  for (BYTE rop3 : kCodes) {
    for (LONG x = 0; x < 16; ++x) {
      for (LONG width = 1; width <= 24 && x + width <= 40; ++width) {
        SCOPED_TRACE(::testing::Message() << "rop " << int{rop3} << " x " << x << " width " << width);
        TestBitmap sheet(40, 2);
        sheet.Randomize(random);
        // A source x of at most 3 and a width of at most 24 read at most pixel 26. So this
        // 27-pixel source covers the whole rectangle.
        TestBitmap source_bits(27, 2);
        source_bits.Randomize(random);
        const BlitSource source{source_bits.ConstView(), kBlack, kWhite};
        // Mid grey comes to level (1280 + 5) / 20 = 64.
        const BlitBrush brush{BrushKind::kSolid, MakeColour(128, 128, 128)};
        const RasterPoint source_point{UniformInt(random, 0, 3), 0};

        TestBitmap expected = sheet;
        ReferenceBlit(expected, {x, 0}, source_point, width, 2, {&source_bits, kBlack, kWhite}, rop3,
                      {BrushKind::kSolid, MakeColour(128, 128, 128)});
        // The empty braces give no cell placement.
        ASSERT_TRUE(GrayBitBlt(sheet.View(), {}, {x, 0}, source_point, width, 2, &source, rop3, brush));
        ASSERT_EQ(sheet.Bytes(), expected.Bytes());
      }
    }
  }
}

// With black and white source colours, each source bit passes through unchanged. Black is level 0,
// which lies below every threshold, and white is level 127, whose 254 meets every threshold. So
// 0xCC copies the source, 0x66 xors it with the page and 0xAA leaves the page as it was. The brush
// is empty.
TEST(GrayBitBlt, BlackAndWhiteSourceIsCopiedXoredOrLeftAlone) {
  struct Case {
    BYTE rop3;
    const char* name;
    bool (*result)(bool source, bool page);
  };
  const Case kCases[] = {
      {0xCC, "copies", [](bool s, bool) { return s; }},
      {0x66, "xors", [](bool s, bool d) { return s != d; }},
      {0xAA, "leaves", [](bool, bool d) { return d; }},
  };
  struct Geometry {
    LONG dest_x;
    LONG source_x;
    LONG width;
  };
  // Each geometry keeps both dest_x + width and source_x + width within 64. For example, 7 + 57 =
  // 64.
  constexpr Geometry kGeometries[] = {{0, 0, 64}, {3, 5, 50}, {9, 0, 31}, {0, 7, 57}};
  std::mt19937 random(66);
  for (const Case& c : kCases) {
    for (const Geometry& g : kGeometries) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << g.dest_x << " from " << g.source_x);
      TestBitmap sheet(64, 3);
      sheet.Randomize(random);
      TestBitmap source_bits(64, 3);
      source_bits.Randomize(random);
      const TestBitmap before = sheet;
      const BlitSource source{source_bits.ConstView(), kBlack, kWhite};
      ASSERT_TRUE(GrayBitBlt(sheet.View(), {}, {g.dest_x, 0}, {g.source_x, 0}, g.width, 3, &source, c.rop3, {}));
      for (LONG y = 0; y < 3; ++y) {
        for (LONG x = 0; x < 64; ++x) {
          // Pixels outside the destination span must keep their earlier value.
          const bool inside = x >= g.dest_x && x < g.dest_x + g.width;
          const bool expected = inside ? c.result(source_bits.Pixel(x - g.dest_x + g.source_x, y), before.Pixel(x, y))
                                       : before.Pixel(x, y);
          ASSERT_EQ(sheet.Pixel(x, y), expected) << x << "," << y;
        }
      }
    }
  }
}

// The 48 x 32 sheet covers two 24-pixel periods of the grey pattern across and two 16-row matrix
// periods down. Every pixel must equal the level-64 grey bit.
TEST(GrayBitBlt, SolidMidGreyPaintsLevelSixtyFour) {
  TestBitmap sheet(48, 32);
  sheet.Fill(0x00);
  const BlitBrush brush{BrushKind::kSolid, MakeColour(128, 128, 128)};
  ASSERT_TRUE(GrayBitBlt(sheet.View(), {}, {0, 0}, {0, 0}, 48, 32, nullptr, kRop3PatCopy, brush));
  for (LONG y = 0; y < 32; ++y) {
    for (LONG x = 0; x < 48; ++x) {
      ASSERT_EQ(sheet.Pixel(x, y), testing::ReferenceGreyBit(64, x, y)) << x << "," << y;
    }
  }
}

// Each case must be refused and leave the buffer untouched. A 16-pixel row needs 2 bytes, so a
// stride of 1 or -1 is too short. A 9-pixel source row also needs 2 bytes.
TEST(GrayBitBlt, RefusesViewsItCannotAddress) {
  TestBitmap good(16, 2);
  BYTE bytes[4] = {0x12, 0x34, 0x56, 0x78};
  struct Case {
    const char* name;
    BitmapView sheet;
    bool with_source;
    ConstBitmapView source;
    BrushKind brush_kind;
    bool brush_has_pattern;
  };
  const Case kCases[] = {
      {"sheet without bits", {nullptr, 2, 16, 2}, false, {}, BrushKind::kNone, false},
      {"sheet stride short of a row", {bytes, 1, 16, 2}, false, {}, BrushKind::kNone, false},
      {"sheet negative stride short of a row", {bytes + 2, -1, 16, 2}, false, {}, BrushKind::kNone, false},
      {"sheet negative width", {bytes, 2, -16, 2}, false, {}, BrushKind::kNone, false},
      {"source without bits", {bytes, 2, 16, 2}, true, {nullptr, 2, 16, 2}, BrushKind::kNone, false},
      {"source stride short of a row", {bytes, 2, 16, 2}, true, {bytes, 1, 9, 2}, BrushKind::kNone, false},
      {"pattern brush without a pattern", {bytes, 2, 16, 2}, false, {}, BrushKind::kPattern, false},
  };
  // Every case passes a null pattern, because brush_has_pattern is false in all of them. This
  // scale-0 pattern is used only by the last check.
  ExpandedBrushPattern broken;
  broken.scale = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BlitSource source{c.source, kBlack, kWhite};
    const BlitBrush brush{c.brush_kind, kBlack, kWhite, c.brush_has_pattern ? &broken : nullptr};
    // Code 0x00 makes every result bit 0. Any write would therefore clear bits of 0x12 or 0x78, so
    // unchanged bytes show that nothing was written.
    EXPECT_FALSE(GrayBitBlt(c.sheet, {}, {0, 0}, {0, 0}, 16, 2, c.with_source ? &source : nullptr, 0x00, brush));
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[3], 0x78);
  }
  // A pattern whose scale was never set up is refused as well.
  const BlitBrush bad_scale{BrushKind::kPattern, kBlack, kWhite, &broken};
  // The view is valid here, so only the pattern's scale of 0 is left to refuse.
  EXPECT_FALSE(GrayBitBlt(good.View(), {}, {0, 0}, {0, 0}, 16, 2, nullptr, 0x00, bad_scale));
}

// The cases are: zero width, zero height, negative width, a rectangle starting at x = 20 on a
// 20-pixel sheet, one starting at y = 5 on a 5-row sheet, and one ending at x = 0. Each must
// report success and change nothing.
TEST(GrayBitBlt, EmptyRectanglesDrawNothing) {
  struct Case {
    LONG x, y, width, height;
  };
  constexpr Case kCases[] = {{0, 0, 0, 4}, {0, 0, 4, 0}, {0, 0, -3, 4}, {20, 0, 8, 2}, {0, 5, 8, 2}, {-9, 0, 9, 2}};
  std::mt19937 random(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    TestBitmap sheet(20, 5);
    sheet.Randomize(random);
    const TestBitmap before = sheet;
    EXPECT_TRUE(GrayBitBlt(sheet.View(), {}, {c.x, c.y}, {0, 0}, c.width, c.height, nullptr, 0x00, {}));
    EXPECT_EQ(sheet.Bytes(), before.Bytes());
  }
}

// RasterRect is left, top, right, bottom. The source point moves by the piece's offset from the
// target's corner. For example, clip corner 15,30 against target 10,20 moves source 3,4 to 8,14. A
// complex clip always moves the point. A rect clip moves it only for the codes
// SourceFollowsSimpleClip lists. A trivial clip returns the target unchanged.
TEST(ClipBlitPiece, CutsTheTargetAndMovesTheSourceByTheRule) {
  const RasterRect target{10, 20, 50, 60};
  const RasterPoint source{3, 4};
  struct Case {
    const char* name;
    ClipKind kind;
    BYTE rop3;
    RasterRect clip;
    std::optional<BlitPiece> piece;
  };
  const Case kCases[] = {
      {"trivial ignores the clip", ClipKind::kTrivial, 0xF0, {0, 0, 1, 1}, BlitPiece{target, source}},
      {"rect, source copy follows", ClipKind::kRect, 0xCC, {15, 30, 40, 100}, BlitPiece{{15, 30, 40, 60}, {8, 14}}},
      {"rect, xor follows", ClipKind::kRect, 0x66, {15, 30, 40, 100}, BlitPiece{{15, 30, 40, 60}, {8, 14}}},
      {"rect, pattern copy keeps", ClipKind::kRect, 0xF0, {15, 30, 40, 100}, BlitPiece{{15, 30, 40, 60}, {3, 4}}},
      {"rect, 0xB8 keeps", ClipKind::kRect, 0xB8, {15, 30, 40, 100}, BlitPiece{{15, 30, 40, 60}, {3, 4}}},
      {"complex, pattern copy follows", ClipKind::kComplex, 0xF0, {0, 0, 12, 25}, BlitPiece{{10, 20, 12, 25}, {3, 4}}},
      {"complex, 0x5A follows", ClipKind::kComplex, 0x5A, {30, 50, 70, 70}, BlitPiece{{30, 50, 50, 60}, {23, 34}}},
      {"rect missing the target", ClipKind::kRect, 0xCC, {50, 20, 60, 60}, std::nullopt},
      {"complex missing the target", ClipKind::kComplex, 0xCC, {0, 0, 10, 100}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClipBlitPiece(target, source, c.rop3, c.kind, c.clip), c.piece);
  }
  // A target with left equal to right is empty, so even a trivial clip yields no piece.
  EXPECT_EQ(ClipBlitPiece({5, 5, 5, 9}, source, 0xCC, ClipKind::kTrivial, {}), std::nullopt);
}

// All 256 codes are checked, and exactly the eleven listed ones must report true.
TEST(ClipBlitPiece, SourceFollowsASimpleClipForTheListedCodesOnly) {
  constexpr BYTE kFollowing[] = {0x11, 0x22, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const bool listed = std::find(std::begin(kFollowing), std::end(kFollowing), code) != std::end(kFollowing);
    EXPECT_EQ(SourceFollowsSimpleClip(static_cast<BYTE>(code)), listed);
  }
}

// Runs 1500 seeded rounds. A third of them take a listed code, so that rect clips often move the
// source. A complex clip holds up to six rectangles, which may be empty, may overlap or may lie
// off the sheet.
TEST(GrayBitBltThroughClip, RandomClipListsMatchThePixelModel) {
  constexpr BYTE kFollowing[] = {0x11, 0x22, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
  std::mt19937 random(64);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(round);
    TestBitmap sheet = RandomBitmap(random, 64, 24);
    TestBitmap source_bits = RandomBitmap(random, 64, 24);
    const bool with_source = UniformInt(random, 0, 3) != 0;
    const BlitSource source{source_bits.ConstView(), RandomColour(random), RandomColour(random)};
    const BrushPair brush = RandomBrush(random);
    const BYTE rop3 =
        UniformInt(random, 0, 2) == 0 ? kFollowing[UniformInt(random, 0, 10)] : static_cast<BYTE>(random());
    // The rectangle may start before the sheet and may be empty, since the added width or height
    // can be 0.
    auto random_rect = [&](LONG max_x, LONG max_y) {
      const LONG left = UniformInt(random, -6, max_x);
      const LONG top = UniformInt(random, -4, max_y);
      return RasterRect{left, top, left + UniformInt(random, 0, max_x), top + UniformInt(random, 0, max_y)};
    };
    const RasterRect target = random_rect(sheet.Width(), sheet.Height());
    const RasterPoint source_point{UniformInt(random, -4, 20), UniformInt(random, -4, 10)};
    std::vector<RasterRect> rectangles(static_cast<std::size_t>(UniformInt(random, 0, 6)));
    for (RasterRect& r : rectangles) r = random_rect(sheet.Width(), sheet.Height());
    const auto kind = static_cast<ClipKind>(UniformInt(random, 0, 2));
    const RasterRect bounds = random_rect(sheet.Width(), sheet.Height());

    // The model: the pieces worked out here from the rules, drawn in order.
    TestBitmap expected = sheet;
    const ReferenceSource model_source =
        with_source ? ReferenceSource{&source_bits, source.colour0, source.colour1} : ReferenceSource{};
    // Intersects the target with one clip rectangle. When moves is set, the source point shifts by
    // the piece's offset from the target's top-left corner.
    auto draw_piece = [&](const RasterRect& clip, bool moves) {
      const LONG left = std::max(target.left, clip.left);
      const LONG top = std::max(target.top, clip.top);
      const LONG right = std::min(target.right, clip.right);
      const LONG bottom = std::min(target.bottom, clip.bottom);
      // An empty intersection draws nothing, in step with ClipBlitPiece returning no piece.
      if (right <= left || bottom <= top) return;
      const RasterPoint from =
          moves ? RasterPoint{source_point.x + left - target.left, source_point.y + top - target.top} : source_point;
      ReferenceBlit(expected, {left, top}, from, right - left, bottom - top, model_source, rop3, brush.model);
    };
    const bool listed = std::find(std::begin(kFollowing), std::end(kFollowing), rop3) != std::end(kFollowing);
    // A trivial clip draws the whole target, and a rect clip draws only within bounds. A complex
    // clip draws each rectangle in list order and ignores bounds. Overlapping rectangles are drawn
    // twice, so for a code such as xor the order and the count both show in the result.
    if (kind == ClipKind::kTrivial) draw_piece(target, false);
    if (kind == ClipKind::kRect) draw_piece(bounds, listed);
    if (kind == ClipKind::kComplex) {
      for (const RasterRect& r : rectangles) draw_piece(r, true);
    }

    const BlitClip clip{kind, bounds, rectangles};
    ASSERT_TRUE(GrayBitBltThroughClip(sheet.View(), {}, target, source_point, with_source ? &source : nullptr, rop3,
                                      brush.Engine(), clip));
    ASSERT_EQ(sheet.Bytes(), expected.Bytes()) << "kind " << static_cast<int>(kind) << " rop " << int{rop3};
  }
}

// A stride of 1 is too short for a 16-pixel row. A rectangle that reaches the target makes the
// call report failure. When the only rectangle misses, the call succeeds even with this view.
TEST(GrayBitBltThroughClip, ReportsARefusedPiece) {
  BYTE bytes[2] = {0, 0};
  const BitmapView bad{bytes, 1, 16, 1};
  const RasterRect rects[] = {{0, 0, 4, 1}};
  EXPECT_FALSE(
      GrayBitBltThroughClip(bad, {}, {0, 0, 8, 1}, {0, 0}, nullptr, 0xFF, {}, {ClipKind::kComplex, {}, rects}));
  // A clip that misses the target has nothing to refuse.
  const RasterRect away[] = {{20, 0, 24, 1}};
  EXPECT_TRUE(GrayBitBltThroughClip(bad, {}, {0, 0, 8, 1}, {0, 0}, nullptr, 0xFF, {}, {ClipKind::kComplex, {}, away}));
}

}  // namespace
}  // namespace harlune::raster
