// DrvTextOut with strings whose glyph positions and bitmaps are made here:
// where each glyph bit lands on the sheet, what 0 bits leave alone, fixed
// pitch, the three clip kinds, the rectangles, and the calls that are
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "blit_test_sheet.h"
#include "driver_hooks.h"
#include "glyph_image.h"
#include "job_state.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace harlune {
namespace {

using platform::gdi::Brush;
using platform::gdi::ClipRegion;
using platform::gdi::GlyphString;
using platform::gdi::Palette;
using platform::gdi::RasterFont;
using testing::DeviceSheet;

constexpr LONG kWidth = 64;
constexpr LONG kHeight = 48;
constexpr MIX kCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

// A glyph bitmap as the engine lays it out: rows of (cx + 7) / 8 bytes with
// nothing after the last one, so a read past it shows under the sanitizer.
class TestGlyph {
 public:
  // `picture` rows of '#' (1 bits) and '.' (0 bits).
  TestGlyph(POINTL origin, std::vector<std::string> picture) : picture_(std::move(picture)) {
    const LONG cx = picture_.empty() ? 0 : static_cast<LONG>(picture_[0].size());
    const LONG cy = static_cast<LONG>(picture_.size());
    Allocate(origin, SIZEL{cx, cy}, static_cast<std::size_t>((cx + 7) / 8) * static_cast<std::size_t>(cy));
    for (LONG y = 0; y < cy; ++y) {
      for (LONG x = 0; x < cx; ++x) {
        if (picture_[y][x] == '#') Bits()[y * ((cx + 7) / 8) + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
    }
  }
  // A record that claims `size` but holds only four bytes of bits.
  static TestGlyph Claiming(SIZEL size) { return TestGlyph(size); }

  GLYPHBITS* get() { return reinterpret_cast<GLYPHBITS*>(storage_.data()); }
  POINTL origin() { return get()->ptlOrigin; }
  bool Ink(LONG x, LONG y) const { return picture_[y][x] == '#'; }
  LONG width() const { return picture_.empty() ? 0 : static_cast<LONG>(picture_[0].size()); }
  LONG height() const { return static_cast<LONG>(picture_.size()); }

 private:
  explicit TestGlyph(SIZEL size) { Allocate({0, 0}, size, 4); }
  void Allocate(POINTL origin, SIZEL size, std::size_t bit_bytes) {
    storage_.assign(std::max(sizeof(GLYPHBITS), offsetof(GLYPHBITS, aj) + bit_bytes), 0);
    get()->ptlOrigin = origin;
    get()->sizlBitmap = size;
  }
  BYTE* Bits() { return storage_.data() + offsetof(GLYPHBITS, aj); }

  std::vector<std::string> picture_;
  std::vector<BYTE> storage_;
};

// A string whose positions are ready (pgp) and carry their bitmaps.
class TestString {
 public:
  struct Glyph {
    TestGlyph* glyph;
    POINTL position;
  };
  TestString(std::vector<Glyph> glyphs, RECTL background, FLONG accel = 0, ULONG char_inc = 0)
      : defs_(glyphs.size()), positions_(glyphs.size()) {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      defs_[i].pgb = glyphs[i].glyph != nullptr ? glyphs[i].glyph->get() : nullptr;
      positions_[i].hg = static_cast<HGLYPH>(i + 1);
      positions_[i].pgdf = &defs_[i];
      positions_[i].ptl = glyphs[i].position;
    }
    string_.cGlyphs = static_cast<ULONG>(glyphs.size());
    string_.flAccel = accel;
    string_.ulCharInc = char_inc;
    string_.rclBkGround = background;
    string_.pgp = positions_.data();
  }
  STROBJ* get() { return &string_; }
  GLYPHPOS& position(std::size_t i) { return positions_[i]; }

 private:
  std::vector<GLYPHDEF> defs_;
  std::vector<GLYPHPOS> positions_;
  STROBJ string_{};
};

// The sheet the test expects, white where nothing was drawn.
class ExpectedSheet {
 public:
  ExpectedSheet() : white_(static_cast<std::size_t>(kWidth * kHeight), true) {}
  void Set(LONG x, LONG y, bool white) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) white_[static_cast<std::size_t>(y * kWidth + x)] = white;
  }
  void Fill(const RECTL& r, bool white) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) Set(x, y, white);
  }
  // The glyph's 1 bits at `position`, inside `clip`, in the colour `white`.
  void Glyph(TestGlyph& glyph, POINTL position, const RECTL& clip, bool white) {
    const POINTL o = glyph.origin();
    for (LONG y = 0; y < glyph.height(); ++y) {
      for (LONG x = 0; x < glyph.width(); ++x) {
        const LONG px = position.x + o.x + x, py = position.y + o.y + y;
        if (glyph.Ink(x, y) && px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom) {
          Set(px, py, white);
        }
      }
    }
  }
  int Differences(const DeviceSheet& sheet) const {
    int count = 0;
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) count += sheet.Pixel(x, y) != white_[static_cast<std::size_t>(y * kWidth + x)];
    return count;
  }

 private:
  std::vector<bool> white_;
};

constexpr RECTL kWholeSheet{0, 0, kWidth, kHeight};

class TextOutHook : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetJobStateForDriver();
    font_.flFontType = FO_TYPE_RASTER;
  }
  void TearDown() override { ResetJobStateForDriver(); }

  BOOL Draw(STROBJ* string, CLIPOBJ* clip = nullptr, BRUSHOBJ* fore = nullptr, RECTL* extra = nullptr,
            RECTL* opaque = nullptr, BRUSHOBJ* opaque_brush = nullptr) {
    return DrvTextOut(sheet_.surface(), string, &font_, clip, extra, opaque, fore != nullptr ? fore : black_.get(),
                      opaque_brush, nullptr, kCopyPen);
  }

  DeviceSheet sheet_{kWidth, kHeight};
  FONTOBJ font_{};
  Brush black_ = Brush::Solid(kBlack, Palette::Rgb());
  Brush white_ = Brush::Solid(kWhite, Palette::Rgb());
  // A glyph wider than one byte, so that its rows are 2 bytes in the record
  // and 4 in the engine bitmap, with an origin above and left of its position.
  TestGlyph wide_{{-1, -3},
                  {"#..........#",
                   ".#.#....##..",
                   "..###..#####",
                   "#.........#."}};
  TestGlyph small_{{0, 0}, {"##.", ".#.", "#.#"}};
};

TEST_F(TextOutHook, PlacesEveryGlyphBitAndLeavesZeroBitsAlone) {
  struct Case {
    const char* name;
    ULONG foreground;
    bool page_white;  // the page under the glyphs before the call
  };
  const Case cases[] = {
      {"black on white", kBlack, true},
      {"black on black", kBlack, false},
      {"white on black", kWhite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), c.page_white ? 0xFF : 0x00);
    Brush fore = Brush::Solid(c.foreground, Palette::Rgb());
    TestString string({{&wide_, {9, 7}}, {&small_, {30, 20}}}, kWholeSheet);
    ASSERT_TRUE(Draw(string.get(), nullptr, fore.get()));
    EXPECT_TRUE(sheet_.pdev().page.page_drawn);

    ExpectedSheet expected;
    expected.Fill(kWholeSheet, c.page_white);
    const bool ink_white = c.foreground == kWhite;
    expected.Glyph(wide_, {9, 7}, kWholeSheet, ink_white);
    expected.Glyph(small_, {30, 20}, kWholeSheet, ink_white);
    EXPECT_EQ(expected.Differences(sheet_), 0);
    EXPECT_EQ(sheet_.pdev().text_background, ink_white ? kBlack : kWhite);
  }
}

TEST_F(TextOutHook, FixedPitchAdvancesByTheCharacterIncrement) {
  struct Case {
    const char* name;
    FLONG accel;
    LONG dx, dy;  // the step from one glyph to the next
  };
  const Case cases[] = {
      {"horizontal", SO_HORIZONTAL, 10, 0},
      {"vertical", SO_VERTICAL, 0, 10},
      {"horizontal reversed", SO_HORIZONTAL | SO_REVERSED, -10, 0},
      {"vertical reversed", SO_VERTICAL | SO_REVERSED, 0, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
    // Only the first position counts; the others say somewhere else.
    TestString string({{&small_, {30, 20}}, {&small_, {2, 2}}, {&small_, {50, 40}}}, kWholeSheet, c.accel, 10);
    ASSERT_TRUE(Draw(string.get()));
    ExpectedSheet expected;
    for (LONG i = 0; i < 3; ++i) expected.Glyph(small_, {30 + i * c.dx, 20 + i * c.dy}, kWholeSheet, false);
    EXPECT_EQ(expected.Differences(sheet_), 0);
  }
}

TEST_F(TextOutHook, DrawsOnlyInsideTheClip) {
  const RECTL background{8, 3, 15, 40};  // cuts the wide glyph (x 8 to 19) after four columns
  const std::vector<RECTL> two_pieces = {{0, 0, 11, 6}, {14, 5, 40, 48}};
  ClipRegion one(std::vector<RECTL>{{10, 0, 64, 5}});
  ClipRegion complex(two_pieces);
  ClipRegion trivial = ClipRegion::Trivial(kWholeSheet);
  struct Case {
    const char* name;
    CLIPOBJ* clip;
    std::vector<RECTL> visible;
  };
  const Case cases[] = {
      {"no clip: the string's background", nullptr, {background}},
      {"trivial: the string's background", trivial.get(), {background}},
      {"rectangle", one.get(), {{10, 0, 64, 5}}},
      {"complex", complex.get(), two_pieces},
  };
  ASSERT_EQ(complex.get()->iDComplexity, DC_COMPLEX);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
    TestString string({{&wide_, {9, 7}}, {&small_, {16, 20}}}, background);
    ASSERT_TRUE(Draw(string.get(), c.clip));
    ExpectedSheet expected;
    for (const RECTL& piece : c.visible) {
      expected.Glyph(wide_, {9, 7}, piece, false);
      expected.Glyph(small_, {16, 20}, piece, false);
    }
    EXPECT_EQ(expected.Differences(sheet_), 0);
  }
}

TEST_F(TextOutHook, DrawsTheOpaqueAndExtraRectanglesBeforeTheGlyphs) {
  TestString string({{&small_, {30, 20}}}, kWholeSheet);
  RECTL opaque{20, 10, 60, 40};
  // The list ends with an all-zero rectangle; what follows is not part of it.
  RECTL extra[] = {{22, 12, 26, 14}, {50, 30, 58, 31}, {0, 0, 0, 0}, {20, 35, 60, 40}};
  std::fill(sheet_.page().begin(), sheet_.page().end(), 0x00);
  ASSERT_TRUE(Draw(string.get(), nullptr, black_.get(), extra, &opaque, white_.get()));
  ExpectedSheet expected;
  expected.Fill(kWholeSheet, false);
  expected.Fill(opaque, true);
  expected.Fill(extra[0], false);
  expected.Fill(extra[1], false);
  expected.Glyph(small_, {30, 20}, kWholeSheet, false);
  EXPECT_EQ(expected.Differences(sheet_), 0);

  // White text on a black box: the glyph shows white inside it.
  std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
  ASSERT_TRUE(Draw(string.get(), nullptr, white_.get(), nullptr, &opaque, black_.get()));
  ExpectedSheet boxed;
  boxed.Fill(opaque, false);
  boxed.Glyph(small_, {30, 20}, kWholeSheet, true);
  EXPECT_EQ(boxed.Differences(sheet_), 0);
}

TEST_F(TextOutHook, SpacesDrawNothing) {
  TestGlyph space({0, 0}, {"."});
  TestGlyph empty({0, 0}, {});
  TestString string({{&space, {10, 10}}, {&empty, {20, 10}}, {&space, {30, 10}}}, kWholeSheet);
  ASSERT_TRUE(Draw(string.get()));
  EXPECT_EQ(ExpectedSheet().Differences(sheet_), 0);
}

TEST_F(TextOutHook, RefusesDeviceFontsAndDrawsOnlyRasterGlyphs) {
  TestString string({{&small_, {30, 20}}}, kWholeSheet);
  RECTL opaque{0, 0, 8, 8};
  struct Case {
    const char* name;
    FLONG font_type;
    bool rectangles_drawn;
  };
  const Case cases[] = {
      {"device font: nothing at all", FO_TYPE_DEVICE, false},
      {"device raster font: nothing at all", FO_TYPE_DEVICE | FO_TYPE_RASTER, false},
      {"outline font: the rectangles only", FO_TYPE_TRUETYPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
    font_.flFontType = c.font_type;
    EXPECT_FALSE(Draw(string.get(), nullptr, black_.get(), nullptr, &opaque, black_.get()));
    EXPECT_TRUE(sheet_.pdev().page.page_drawn);
    ExpectedSheet expected;
    if (c.rectangles_drawn) expected.Fill(opaque, false);
    EXPECT_EQ(expected.Differences(sheet_), 0);
  }
}

TEST_F(TextOutHook, AGlyphThatCannotBeHadEndsTheCallAndKeepsEarlierGlyphs) {
  TestGlyph negative = TestGlyph::Claiming({-4, 2});
  TestGlyph huge = TestGlyph::Claiming({1 << 20, 1 << 20});
  struct Case {
    const char* name;
    TestGlyph* second;  // null: no bitmap, and the font cannot give one
  };
  const Case cases[] = {{"negative size", &negative}, {"absurd size", &huge}, {"no bitmap", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
    TestString string({{&small_, {10, 10}}, {c.second, {30, 10}}, {&small_, {50, 10}}}, kWholeSheet);
    EXPECT_FALSE(Draw(string.get()));
    ExpectedSheet expected;
    expected.Glyph(small_, {10, 10}, kWholeSheet, false);
    EXPECT_EQ(expected.Differences(sheet_), 0);
  }
}

TEST_F(TextOutHook, AStringTheEngineDidNotMakeCannotBeEnumerated) {
  TestString string({{&small_, {10, 10}}}, kWholeSheet);
  string.get()->pgp = nullptr;
  EXPECT_FALSE(Draw(string.get()));
  EXPECT_EQ(ExpectedSheet().Differences(sheet_), 0);
}

// The engine's own raster font and string: positions enumerated or ready,
// bitmaps carried by the positions or fetched from the font.
TEST_F(TextOutHook, DrawsTheEnginesGlyphsWhereverItsPositionsComeFrom) {
  auto font = RasterFont::Open(u"DejaVu Sans", 20);
  ASSERT_TRUE(font.has_value()) << "fonts-dejavu-core";
  auto string = GlyphString::Layout(*font, u"Ax%", POINTL{5, 30});
  ASSERT_TRUE(string.has_value());
  const std::vector<GLYPHPOS> positions(string->positions().begin(), string->positions().end());
  ASSERT_EQ(positions.size(), 3u);

  // The model: each glyph's bits as the font gives them, at its position.
  ExpectedSheet expected;
  for (GLYPHPOS p : positions) {
    PVOID data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font->get(), FO_GLYPHBITS, 1, &p.hg, &data), 1u);
    const GLYPHBITS* bits = static_cast<const GLYPHDATA*>(data)->gdf.pgb;
    const LONG row = (bits->sizlBitmap.cx + 7) / 8;
    const BYTE* rows = reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj);
    for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
        if ((rows[y * row + x / 8] >> (7 - x % 8)) & 1) {
          expected.Set(p.ptl.x + bits->ptlOrigin.x + x, p.ptl.y + bits->ptlOrigin.y + y, false);
        }
      }
    }
  }

  std::vector<GLYPHPOS> without_bits = positions;
  for (GLYPHPOS& p : without_bits) p.pgdf = nullptr;
  STROBJ fetching = *string->get();
  fetching.pgp = without_bits.data();

  struct Case {
    const char* name;
    STROBJ* string;
    bool enumerate;
  };
  const Case cases[] = {
      {"ready positions", string->get(), false},
      {"enumerated", string->get(), true},
      {"bitmaps fetched from the font", &fetching, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(sheet_.page().begin(), sheet_.page().end(), 0xFF);
    GLYPHPOS* const ready = c.string->pgp;
    if (c.enumerate) c.string->pgp = nullptr;
    EXPECT_TRUE(DrvTextOut(sheet_.surface(), c.string, font->get(), nullptr, nullptr, nullptr, black_.get(), nullptr,
                           nullptr, kCopyPen));
    c.string->pgp = ready;
    EXPECT_EQ(expected.Differences(sheet_), 0);
  }
}

TEST(GlyphImage, CopiesRowsIntoFourByteRows) {
  TestGlyph glyph({0, 0}, {"#.......#.......#......#.......#.#", ".#...................#.........###"});
  const GlyphImage image = ReadGlyphImage(glyph.get());
  ASSERT_EQ(image.read, GlyphRead::kImage);
  ASSERT_EQ(image.rows.size(), 2u * 8u);  // 34 pixels: 5 bytes, padded to 8
  for (LONG y = 0; y < 2; ++y) {
    for (LONG x = 0; x < 34; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const bool bit = ((image.rows[static_cast<std::size_t>(y * 8 + x / 8)] >> (7 - x % 8)) & 1) != 0;
      EXPECT_EQ(bit, glyph.Ink(x, y));
    }
  }
}

}  // namespace
}  // namespace harlune
