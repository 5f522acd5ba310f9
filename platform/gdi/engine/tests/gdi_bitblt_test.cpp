// EngBitBlt, EngCopyBits and EngStretchBlt against models of their own.
//
// The ROP model is the truth-table reading of a ROP3: the result bit is bit
// (4P + 2S + D) of the code, and the mask bit picks the low (1) or the high
// (0) code of the ROP4. Every test compares the whole target buffer, so a
// pixel written outside the rectangle, the clip or a partial byte shows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gdi_test_images.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using gdi_test::InsideAny;
using gdi_test::TestImage;
using platform::gdi::Bitmap;
using platform::gdi::Brush;
using platform::gdi::ClipRegion;
using platform::gdi::ColorTranslation;
using platform::gdi::Palette;

enum class ClipKind { kNone, kTrivial, kRect, kComplex };

RECTL RandomRect(std::mt19937& random, LONG width, LONG height) {
  LONG left = static_cast<LONG>(random() % static_cast<unsigned>(width));
  LONG top = static_cast<LONG>(random() % static_cast<unsigned>(height));
  LONG right = left + 1 + static_cast<LONG>(random() % static_cast<unsigned>(width - left));
  LONG bottom = top + 1 + static_cast<LONG>(random() % static_cast<unsigned>(height - top));
  return {left, top, right, bottom};
}

LONG Wrap(LONG v, LONG n) { return ((v % n) + n) % n; }

// One random ROP4 blit on 1 bit per pixel, with a source, a mask, an 8 x 8
// pattern brush and a clip, checked pixel by pixel against the model.
TEST(EngBitBlt, MatchesTheRopModelOnOneBitSurfaces) {
  std::mt19937 random(20240611);
  const ClipKind kinds[] = {ClipKind::kNone, ClipKind::kTrivial, ClipKind::kRect, ClipKind::kComplex};
  for (int round = 0; round < 160; ++round) {
    SCOPED_TRACE(round);
    ClipKind kind = kinds[round % 4];
    bool masked = round % 3 != 0;
    bool inverting_source = round % 5 == 0;  // a source palette white, black: the table swaps 0 and 1
    LONG width = 9 + static_cast<LONG>(random() % 60);  // rarely a whole number of bytes
    LONG height = 3 + static_cast<LONG>(random() % 20);
    TestImage target(BMF_1BPP, width, height, round % 2 == 0);
    TestImage source(BMF_1BPP, width + 5, height + 4, round % 4 < 2);
    TestImage mask(BMF_1BPP, width + 3, height + 2, true);
    target.Randomize(random);
    source.Randomize(random);
    mask.Randomize(random);
    const std::vector<BYTE> before = target.bytes();

    Bitmap pattern = Bitmap::Blank(BMF_1BPP, 8, 8, {RGB(0, 0, 0), RGB(255, 255, 255)});
    for (auto& b : pattern.bits) b = static_cast<BYTE>(random());
    auto brush = Brush::Pattern(pattern, Palette::Monochrome());
    ASSERT_TRUE(brush);

    RECTL rect = RandomRect(random, width, height);
    POINTL src{static_cast<LONG>(random() % 6), static_cast<LONG>(random() % 5)};
    POINTL msk{static_cast<LONG>(random() % 4), static_cast<LONG>(random() % 3)};
    POINTL org{static_cast<LONG>(random() % 20) - 10, static_cast<LONG>(random() % 20) - 10};
    BYTE fg = static_cast<BYTE>(random());
    BYTE bg = masked ? static_cast<BYTE>(random()) : fg;
    if (masked && bg == fg) bg = static_cast<BYTE>(fg ^ 0x5A);
    ROP4 rop4 = (ULONG{bg} << 8) | fg;

    std::vector<RECTL> clip_rects;
    std::optional<ClipRegion> clip;
    switch (kind) {
      case ClipKind::kNone:
      case ClipKind::kTrivial: clip_rects = {rect}; break;
      case ClipKind::kRect: clip_rects = {RandomRect(random, width, height)}; break;
      case ClipKind::kComplex:
        for (int i = 0; i < 4; ++i) clip_rects.push_back(RandomRect(random, width, height));
        break;
    }
    if (kind == ClipKind::kTrivial) clip.emplace(ClipRegion::Trivial(rect));
    if (kind == ClipKind::kRect || kind == ClipKind::kComplex) clip.emplace(clip_rects);
    Palette source_palette = inverting_source ? Palette::Indexed({RGB(255, 255, 255), RGB(0, 0, 0)})
                                              : Palette::Monochrome();
    ColorTranslation xlate(source_palette, Palette::Monochrome());

    ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), masked ? mask.surface() : nullptr,
                          clip ? clip->get() : nullptr, xlate.get(), &rect, &src, masked ? &msk : nullptr,
                          brush->get(), &org, rop4))
        << GetLastError();

    // The model, from a copy of the target as it was.
    TestImage model(BMF_1BPP, width, height, round % 2 == 0);
    model.bytes() = before;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      for (LONG x = rect.left; x < rect.right; ++x) {
        if (!InsideAny(clip_rects, x, y)) continue;
        ULONG s = source.Get(x - rect.left + src.x, y - rect.top + src.y);
        if (inverting_source) s ^= 1;
        ULONG d = model.Get(x, y);
        LONG px = Wrap(x - org.x, 8), py = Wrap(y - org.y, 8);
        ULONG p = (pattern.bits[static_cast<std::size_t>(py) * 4 + px / 8] >> (7 - px % 8)) & 1;
        BYTE rop = fg;
        if (masked && mask.Get(x - rect.left + msk.x, y - rect.top + msk.y) == 0) rop = bg;
        model.Put(x, y, (rop >> (4 * p + 2 * s + d)) & 1);
      }
    }
    ASSERT_EQ(target.bytes(), model.bytes()) << "rop4 " << std::hex << rop4 << " rect " << std::dec << rect.left
                                             << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
}

TEST(EngBitBlt, AppliesEveryRopToTheTruthTableInputs) {
  // P = 0xF0, S = 0xCC, D = 0xAA give every combination once per byte, so
  // the result byte is the code itself.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    TestImage target(BMF_1BPP, 8, 1, true);
    TestImage source(BMF_1BPP, 8, 1, true);
    target.bytes()[0] = 0xAA;
    source.bytes()[0] = 0xCC;
    Bitmap pattern = Bitmap::Blank(BMF_1BPP, 8, 1, {RGB(0, 0, 0), RGB(255, 255, 255)});
    pattern.bits[0] = 0xF0;
    auto brush = Brush::Pattern(pattern, Palette::Monochrome());
    RECTL rect{0, 0, 8, 1};
    POINTL origin{0, 0};
    ROP4 rop4 = static_cast<ROP4>(code * 0x101);
    ASSERT_TRUE(EngBitBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, &rect, &origin, nullptr,
                          brush->get(), &origin, rop4));
    EXPECT_EQ(target.bytes()[0], code);
  }
}

struct CopyCase {
  const char* what;
  bool target_top_down;
  bool source_top_down;
  ROP4 rop4;
};

TEST(EngCopyBits, CopiesTwentyFourBitPixelsInsideTheClip) {
  const CopyCase cases[] = {
      {"top-down onto top-down", true, true, 0xCCCC},
      {"bottom-up onto top-down", true, false, 0xCCCC},
      {"top-down onto bottom-up", false, true, 0xCCCC},
      {"xor of bottom-up images", false, false, 0x6666},
  };
  std::mt19937 random(7);
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestImage target(BMF_24BPP, 23, 11, c.target_top_down);
    TestImage source(BMF_24BPP, 17, 9, c.source_top_down);
    target.Randomize(random);
    source.Randomize(random);
    std::vector<BYTE> before = target.bytes();
    RECTL rect{3, 2, 19, 10};
    POINTL src{1, 1};
    std::vector<RECTL> pieces{{0, 0, 8, 5}, {10, 4, 23, 11}};
    ClipRegion clip(pieces);
    BOOL done = c.rop4 == 0xCCCC
                    ? EngCopyBits(target.surface(), source.surface(), clip.get(), nullptr, &rect, &src)
                    : EngBitBlt(target.surface(), source.surface(), nullptr, clip.get(), nullptr, &rect, &src,
                                nullptr, nullptr, nullptr, c.rop4);
    ASSERT_TRUE(done) << GetLastError();
    TestImage model(BMF_24BPP, 23, 11, c.target_top_down);
    model.bytes() = before;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      for (LONG x = rect.left; x < rect.right; ++x) {
        if (!InsideAny(pieces, x, y)) continue;
        ULONG s = source.Get(x - rect.left + src.x, y - rect.top + src.y);
        model.Put(x, y, c.rop4 == 0xCCCC ? s : (s ^ model.Get(x, y)));
      }
    }
    EXPECT_EQ(target.bytes(), model.bytes());
  }
}

TEST(EngCopyBits, ReadsAnOverlappingSourceBeforeWritingIt) {
  std::mt19937 random(3);
  TestImage image(BMF_1BPP, 40, 6, true);
  image.Randomize(random);
  TestImage original(BMF_1BPP, 40, 6, true);
  original.bytes() = image.bytes();
  RECTL rect{5, 1, 38, 6};
  POINTL src{2, 0};  // up and to the left: a forward copy would read pixels it already wrote
  ASSERT_TRUE(EngCopyBits(image.surface(), image.surface(), nullptr, nullptr, &rect, &src));
  for (LONG y = 0; y < 6; ++y) {
    for (LONG x = 0; x < 40; ++x) {
      bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      ULONG expected = inside ? original.Get(x - rect.left + src.x, y - rect.top + src.y) : original.Get(x, y);
      ASSERT_EQ(image.Get(x, y), expected) << x << "," << y;
    }
  }
}

// The nearest of black and white, by squared distance, worked out here.
ULONG NearestMono(BYTE r, BYTE g, BYTE b) {
  long to_black = long{r} * r + long{g} * g + long{b} * b;
  long to_white = (255L - r) * (255L - r) + (255L - g) * (255L - g) + (255L - b) * (255L - b);
  return to_white < to_black ? 1 : 0;
}

TEST(XlateObj, TranslatesTwentyFourBitColoursToMonochromeIndexes) {
  struct Colour {
    BYTE r, g, b;
  };
  const Colour colours[] = {{0, 0, 0},     {255, 255, 255}, {200, 10, 10}, {127, 127, 127}, {128, 128, 128},
                            {10, 250, 10}, {0, 0, 255},     {250, 250, 0}, {130, 120, 140}, {60, 200, 200}};
  ColorTranslation xlate(Palette::Bgr(), Palette::Monochrome());
  EXPECT_TRUE(xlate.get()->flXlate & XO_TO_MONO);
  EXPECT_FALSE(xlate.get()->flXlate & XO_TABLE) << "a direct source has no table";
  EXPECT_EQ(XLATEOBJ_piVector(xlate.get()), nullptr);
  EXPECT_EQ(xlate.get()->iSrcType, PAL_BGR);
  EXPECT_EQ(xlate.get()->iDstType, PAL_INDEXED);

  TestImage source(BMF_24BPP, static_cast<LONG>(std::size(colours)), 1, true);
  TestImage target(BMF_1BPP, static_cast<LONG>(std::size(colours)), 1, true);
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    const Colour& c = colours[i];
    source.Put(static_cast<LONG>(i), 0, (ULONG{c.r} << 16) | (ULONG{c.g} << 8) | c.b);
  }
  RECTL rect{0, 0, static_cast<LONG>(std::size(colours)), 1};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngCopyBits(target.surface(), source.surface(), nullptr, xlate.get(), &rect, &origin));
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    const Colour& c = colours[i];
    SCOPED_TRACE(i);
    ULONG bgr = (ULONG{c.r} << 16) | (ULONG{c.g} << 8) | c.b;
    EXPECT_EQ(XLATEOBJ_iXlate(xlate.get(), bgr), NearestMono(c.r, c.g, c.b));
    EXPECT_EQ(target.Get(static_cast<LONG>(i), 0), NearestMono(c.r, c.g, c.b));
  }
}

TEST(XlateObj, GivesAnIndexedSourceItsTable) {
  struct Case {
    const char* what;
    Palette destination;
    std::vector<ULONG> table;
    FLONG flags;
  };
  std::vector<COLORREF> source = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(30, 30, 30)};
  const Case cases[] = {
      {"to RGB values", Palette::Rgb(), {0xFFFFFF, 0x000000, 0x0000FF, 0x1E1E1E}, XO_TABLE},
      {"to BGR values", Palette::Bgr(), {0xFFFFFF, 0x000000, 0xFF0000, 0x1E1E1E}, XO_TABLE},
      {"to black and white", Palette::Monochrome(), {1, 0, 0, 0}, XO_TABLE | XO_TO_MONO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColorTranslation xlate(Palette::Indexed(source), c.destination);
    XLATEOBJ* x = xlate.get();
    EXPECT_EQ(x->flXlate, c.flags);
    ASSERT_EQ(x->cEntries, c.table.size());
    EXPECT_EQ(std::vector<ULONG>(x->pulXlate, x->pulXlate + x->cEntries), c.table);
    EXPECT_EQ(XLATEOBJ_piVector(x), x->pulXlate);
    for (ULONG i = 0; i < c.table.size(); ++i) EXPECT_EQ(XLATEOBJ_iXlate(x, i), c.table[i]);
    EXPECT_NE(x->iUniq, 0u);
  }
  ColorTranslation same(Palette::Bgr(), Palette::Bgr());
  EXPECT_EQ(same.get()->flXlate, XO_TRIVIAL);
  EXPECT_EQ(XLATEOBJ_iXlate(same.get(), 0x123456), 0x123456u);
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 42), 42u);
}

struct RefusalCase {
  const char* what;
  bool with_source;
  bool with_mask;
  bool with_brush;
  ROP4 rop4;
};

TEST(EngBitBlt, RefusesCallsThatLackWhatTheRopNeeds) {
  const RefusalCase cases[] = {
      {"a mask ROP4 without a mask", true, false, false, 0xAACC},
      {"a source ROP without a source", false, false, false, 0xCCCC},
      {"a pattern ROP without a brush", false, false, false, 0xF0F0},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestImage target(BMF_1BPP, 16, 4, true);
    TestImage other(BMF_1BPP, 16, 4, true);
    std::vector<BYTE> before = target.bytes();
    RECTL rect{0, 0, 16, 4};
    POINTL origin{0, 0};
    SetLastError(0);
    EXPECT_FALSE(EngBitBlt(target.surface(), c.with_source ? other.surface() : nullptr,
                           c.with_mask ? other.surface() : nullptr, nullptr, nullptr, &rect, &origin, &origin,
                           nullptr, nullptr, c.rop4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(target.bytes(), before);
  }
}

TEST(EngBitBlt, RefusesAComplexClipItDidNotMakeAndASurfaceWithoutBits) {
  TestImage target(BMF_1BPP, 16, 4, true);
  RECTL rect{0, 0, 16, 4};
  CLIPOBJ foreign{};
  foreign.iDComplexity = DC_COMPLEX;
  foreign.rclBounds = rect;
  EXPECT_FALSE(EngBitBlt(target.surface(), nullptr, nullptr, &foreign, nullptr, &rect, nullptr, nullptr, nullptr,
                         nullptr, 0xFFFF));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  HSURF device = EngCreateDeviceSurface(nullptr, {16, 4}, BMF_1BPP);
  ASSERT_NE(device, nullptr);
  SURFOBJ* surface = EngLockSurface(device);
  EXPECT_FALSE(EngBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr,
                         0x0000));
  EngUnlockSurface(surface);
  EXPECT_TRUE(EngDeleteSurface(device));
}

// The source column under the centre of target column i, worked out in
// floating point.
LONG CentreSample(LONG i, LONG target, LONG source) {
  return static_cast<LONG>((i + 0.5) * static_cast<double>(source) / static_cast<double>(target));
}

TEST(EngStretchBlt, SamplesTheSourcePixelUnderEachTargetCentre) {
  struct Case {
    const char* what;
    LONG source_width, source_height;
    RECTL dest;  // backwards edges mirror
  };
  const Case cases[] = {
      {"enlarge 3 x 2 to 7 x 5", 3, 2, {1, 1, 8, 6}},
      {"reduce 11 x 9 to 4 x 3", 11, 9, {0, 0, 4, 3}},
      {"mirrored both ways", 5, 4, {9, 7, 2, 1}},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestImage source(BMF_8BPP, c.source_width, c.source_height, true);
    source.Randomize(random);
    TestImage target(BMF_8BPP, 12, 9, false);
    RECTL dest = c.dest;
    RECTL src{0, 0, c.source_width, c.source_height};
    ASSERT_TRUE(EngStretchBlt(target.surface(), source.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                              &src, nullptr, COLORONCOLOR))
        << GetLastError();
    bool mirror_x = c.dest.left > c.dest.right, mirror_y = c.dest.top > c.dest.bottom;
    LONG left = std::min(c.dest.left, c.dest.right), right = std::max(c.dest.left, c.dest.right);
    LONG top = std::min(c.dest.top, c.dest.bottom), bottom = std::max(c.dest.top, c.dest.bottom);
    for (LONG y = 0; y < 9; ++y) {
      for (LONG x = 0; x < 12; ++x) {
        ULONG expected = 0;
        if (x >= left && x < right && y >= top && y < bottom) {
          LONG i = mirror_x ? right - 1 - x : x - left;
          LONG j = mirror_y ? bottom - 1 - y : y - top;
          expected = source.Get(CentreSample(i, right - left, c.source_width),
                                CentreSample(j, bottom - top, c.source_height));
        }
        ASSERT_EQ(target.Get(x, y), expected) << x << "," << y;
      }
    }
  }
}

}  // namespace
