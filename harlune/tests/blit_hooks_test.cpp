// DrvBitBlt, DrvCopyBits and DrvPaint through real engine objects (device
// surface, engine bitmaps, clip regions, brushes bound to DrvRealizeBrush),
// compared with the raster model drawn pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <vector>

#include "blit_test_sheet.h"
#include "driver_hooks.h"
#include "platform/base/last_error.h"

namespace harlune {
namespace {

using platform::gdi::Brush;
using platform::gdi::ClipRegion;
using platform::gdi::ColorTranslation;
using platform::gdi::EngineBitmap;
using platform::gdi::Palette;
using raster::BrushKind;
using raster::testing::RandomColour;
using raster::testing::ReferenceBlit;
using raster::testing::ReferenceBrush;
using raster::testing::ReferenceRopBit;
using raster::testing::ReferenceSource;
using raster::testing::UniformInt;
using testing::DeviceSheet;
using testing::MonoImage;
using testing::TestBitmap;

// The codes whose source point follows a simple clip, written out again
// here so that a changed list in the engine shows.
constexpr std::array<BYTE, 11> kFollowingCodes = {0x11, 0x22, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
constexpr std::array<BYTE, 16> kSomeCodes = {0xCC, 0x66, 0x88, 0xEE, 0x11, 0xBB, 0xF0, 0x5A, 0xB8,
                                             0xAA, 0x00, 0xFF, 0x33, 0xC0, 0xE2, 0x0F};

bool Follows(BYTE rop3) { return std::find(kFollowingCodes.begin(), kFollowingCodes.end(), rop3) != kFollowingCodes.end(); }

std::optional<RECTL> Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
  return r;
}

// The model of one blit through a clip: the pieces and their source points
// worked out here, each drawn by the pixel model (one page a sheet, so the
// cell placement leaves points on the paper where they are).
enum class ClipCase { kNone, kTrivial, kRect, kComplex };

void ModelBlit(TestBitmap& model, const RECTL& target, POINTL source_point, BYTE rop3, ClipCase clip_case,
               const std::vector<RECTL>& clip_rects, const ReferenceSource& source, const ReferenceBrush& brush) {
  std::vector<std::pair<RECTL, POINTL>> pieces;
  if (clip_case == ClipCase::kNone || clip_case == ClipCase::kTrivial) {
    pieces.emplace_back(target, source_point);
  } else {
    const bool moves = clip_case == ClipCase::kComplex || Follows(rop3);
    for (const RECTL& r : clip_rects) {
      const auto piece = Intersect(target, r);
      if (!piece) continue;
      POINTL s = source_point;
      if (moves) s = {source_point.x + piece->left - target.left, source_point.y + piece->top - target.top};
      pieces.emplace_back(*piece, s);
    }
  }
  for (const auto& [rect, s] : pieces) {
    ReferenceBlit(model, {rect.left, rect.top}, {s.x, s.y}, rect.right - rect.left, rect.bottom - rect.top, source,
                  rop3, brush);
  }
}

RECTL RandomRect(std::mt19937& random, LONG width, LONG height) {
  const LONG left = UniformInt(random, 0, width - 1);
  const LONG top = UniformInt(random, 0, height - 1);
  return {left, top, UniformInt(random, left + 1, width), UniformInt(random, top + 1, height)};
}

TestBitmap RandomBits(std::mt19937& random, LONG width, LONG height) {
  TestBitmap bits(width, height);
  bits.Randomize(random);
  return bits;
}

// A brush in both forms: the engine's BRUSHOBJ (bound to DrvRealizeBrush
// for the sheet's surface) and the model's.
struct BrushPair {
  std::optional<Brush> engine;
  ReferenceBrush model;
  BRUSHOBJ* get() const { return engine ? engine->get() : nullptr; }
};

raster::BrushPattern16 Repeat8x8(const TestBitmap& bits) {
  raster::BrushPattern16 pattern{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (bits.Pixel(x % 8, y % 8)) pattern[static_cast<std::size_t>(2 * y + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
  return pattern;
}

BrushPair PatternBrush(DeviceSheet& sheet, const TestBitmap& bits, COLORREF colour0, COLORREF colour1, int scale) {
  BrushPair pair;
  pair.engine = Brush::Pattern(MonoImage(bits, colour0, colour1), Palette::Rgb());
  pair.engine->BindDriver(&DrvRealizeBrush, sheet.surface(), Palette::Rgb());
  // 0 bits show colour 0, 1 bits colour 1.
  pair.model = {BrushKind::kPattern, colour0, colour1, Repeat8x8(bits), scale};
  return pair;
}

BrushPair RandomBrush(std::mt19937& random, DeviceSheet& sheet, int pattern_scale) {
  BrushPair pair;
  const ULONG c0 = RandomColour(random);
  const ULONG c1 = RandomColour(random);
  switch (UniformInt(random, 0, 3)) {
    case 0:
      break;  // no brush
    case 1:
      pair.engine = Brush::Solid(c0, Palette::Rgb());
      pair.model = {BrushKind::kSolid, c0, raster::kWhite, {}, 1};
      break;
    case 2: {
      const auto style = static_cast<ULONG>(UniformInt(random, 0, 5));
      pair.engine = Brush::Pattern(MonoImage(RandomBits(random, 8, 8), c0, c1), Palette::Rgb(), style);
      pair.engine->BindDriver(&DrvRealizeBrush, sheet.surface(), Palette::Rgb());
      // The driver's own hatch: its lines in the brush's colour of index 1.
      pair.model = {BrushKind::kPattern, c1, c0, raster::kHatchPatterns[style], 1};
      break;
    }
    default:
      return PatternBrush(sheet, RandomBits(random, 8, 8), c0, c1, pattern_scale);
  }
  return pair;
}

struct ClipPair {
  ClipCase kind = ClipCase::kNone;
  std::optional<ClipRegion> region;
  CLIPOBJ* get() const { return region ? region->get() : nullptr; }
};

ClipPair RandomClip(std::mt19937& random, LONG width, LONG height) {
  ClipPair clip;
  clip.kind = static_cast<ClipCase>(UniformInt(random, 0, 3));
  std::vector<RECTL> rects;
  switch (clip.kind) {
    case ClipCase::kNone:
      break;
    case ClipCase::kTrivial:
      clip.region = ClipRegion::Trivial({0, 0, width, height});
      break;
    case ClipCase::kRect:
      rects.push_back(RandomRect(random, width, height));
      clip.region.emplace(rects);
      break;
    case ClipCase::kComplex:
      for (int i = UniformInt(random, 2, 6); i > 0; --i) rects.push_back(RandomRect(random, width, height));
      clip.region.emplace(rects);
      if (clip.region->get()->iDComplexity != DC_COMPLEX) clip.kind = ClipCase::kRect;
      break;
  }
  return clip;
}

std::vector<RECTL> ModelRectsOf(const ClipPair& clip) {
  if (!clip.region) return {};
  if (clip.kind == ClipCase::kRect) return {clip.get()->rclBounds};
  return clip.region->rectangles();
}

struct SheetCase {
  LONG width;
  LONG height;
  LONG dpi;
  int pattern_scale;
};

TEST(DrvBitBlt, MatchesModelOverRandomRectanglesClipsBrushesAndSources) {
  constexpr SheetCase kSheets[] = {{96, 40, 200, 1}, {72, 33, 400, 2}, {100, 50, 600, 3}};
  std::mt19937 random(20261215);
  for (const SheetCase& sheet_case : kSheets) {
    DeviceSheet sheet(sheet_case.width, sheet_case.height, sheet_case.dpi);
    for (int round = 0; round < 150; ++round) {
      SCOPED_TRACE(::testing::Message() << "dpi " << sheet_case.dpi << " round " << round);
      TestBitmap model(sheet.width(), sheet.height());
      model.Randomize(random);
      sheet.CopyFrom(model);

      const BYTE rop3 = kSomeCodes[static_cast<std::size_t>(UniformInt(random, 0, kSomeCodes.size() - 1))];
      const RECTL target = RandomRect(random, sheet.width(), sheet.height());
      ClipPair clip = RandomClip(random, sheet.width(), sheet.height());
      BrushPair brush = RandomBrush(random, sheet, sheet_case.pattern_scale);

      const bool with_source = UniformInt(random, 0, 2) != 0;
      const TestBitmap source_bits = RandomBits(random, UniformInt(random, 1, 70), UniformInt(random, 1, 30));
      const ULONG colour0 = RandomColour(random);
      const ULONG colour1 = RandomColour(random);
      auto source = EngineBitmap::Create(MonoImage(source_bits, colour0, colour1));
      ASSERT_TRUE(source.has_value());
      ColorTranslation xlate(Palette::Indexed({colour0, colour1}), Palette::Rgb());
      POINTL source_point{UniformInt(random, -3, source_bits.Width()), UniformInt(random, -3, source_bits.Height())};

      RECTL target_arg = target;
      ASSERT_TRUE(DrvBitBlt(sheet.surface(), with_source ? source->surface() : nullptr, nullptr, clip.get(),
                            with_source ? xlate.get() : nullptr, &target_arg, with_source ? &source_point : nullptr,
                            nullptr, brush.get(), nullptr, rop3 * 0x101u));

      const ReferenceSource model_source{with_source ? &source_bits : nullptr, colour0, colour1};
      ModelBlit(model, target, with_source ? source_point : POINTL{0, 0}, rop3, clip.kind, ModelRectsOf(clip),
                model_source, brush.model);
      ASSERT_EQ(sheet.Differences(model), 0) << "rop3 " << int{rop3} << " clip " << static_cast<int>(clip.kind)
                                             << " brush " << static_cast<int>(brush.model.kind);
      EXPECT_TRUE(sheet.pdev().page.page_drawn);
    }
  }
}

TEST(DrvBitBlt, ComplexClipOfManyRectanglesIsDrawnInEveryBatch) {
  // 12 x 14 separate squares: more than two batches of 64.
  DeviceSheet sheet(96, 56);
  std::vector<RECTL> squares;
  for (LONG row = 0; row < 14; ++row)
    for (LONG column = 0; column < 12; ++column) squares.push_back({8 * column, 4 * row, 8 * column + 5, 4 * row + 3});
  ClipRegion clip(squares);
  ASSERT_EQ(clip.rectangles().size(), squares.size());
  auto brush = Brush::Solid(raster::kBlack, Palette::Rgb());
  RECTL target{0, 0, 96, 56};
  ASSERT_TRUE(DrvBitBlt(sheet.surface(), nullptr, nullptr, clip.get(), nullptr, &target, nullptr, nullptr, brush.get(),
                        nullptr, 0xF0F0));
  for (LONG y = 0; y < 56; ++y) {
    for (LONG x = 0; x < 96; ++x) {
      const bool inside = x % 8 < 5 && y % 4 < 3;
      ASSERT_EQ(sheet.Pixel(x, y), !inside) << x << "," << y;
    }
  }
}

TEST(DrvBitBlt, AbortBitStopsTheClipEnumeration) {
  DeviceSheet sheet(64, 16);
  sheet.pdev().flags |= kPdevAbortFlag;
  const RECTL parts[] = {{0, 0, 8, 8}, {16, 8, 32, 16}};
  ClipRegion clip(parts);
  auto brush = Brush::Solid(raster::kBlack, Palette::Rgb());
  RECTL target{0, 0, 64, 16};
  EXPECT_FALSE(DrvBitBlt(sheet.surface(), nullptr, nullptr, clip.get(), nullptr, &target, nullptr, nullptr,
                         brush.get(), nullptr, 0xF0F0));
  EXPECT_TRUE(std::all_of(sheet.page().begin(), sheet.page().end(), [](BYTE b) { return b == 0xFF; }));
}

TEST(DrvBitBlt, MaskRop4GoesToTheEngineWhole) {
  // ROP4 0xCCAA: where the mask is 1 the low code (0xAA, keep) applies,
  // where it is 0 the high one (0xCC, source). The driver's own path knows
  // no mask and would draw 0xAA everywhere.
  std::mt19937 random(7);
  DeviceSheet sheet(64, 24);
  TestBitmap before(sheet.width(), sheet.height());
  before.Randomize(random);
  sheet.CopyFrom(before);
  const TestBitmap source_bits = RandomBits(random, 40, 16);
  const TestBitmap mask_bits = RandomBits(random, 40, 16);
  auto source = EngineBitmap::Create(MonoImage(source_bits, raster::kBlack, raster::kWhite));
  auto mask = EngineBitmap::Create(MonoImage(mask_bits, raster::kBlack, raster::kWhite));
  ColorTranslation xlate(Palette::Monochrome(), Palette::Rgb());
  RECTL target{10, 4, 50, 20};
  POINTL origin{0, 0};
  POINTL mask_origin{0, 0};
  ASSERT_TRUE(DrvBitBlt(sheet.surface(), source->surface(), mask->surface(), nullptr, xlate.get(), &target, &origin,
                        &mask_origin, nullptr, nullptr, 0xCCAA));
  for (LONG y = 0; y < sheet.height(); ++y) {
    for (LONG x = 0; x < sheet.width(); ++x) {
      bool expected = before.Pixel(x, y);
      if (x >= 10 && x < 50 && y >= 4 && y < 20) {
        const BYTE code = mask_bits.Pixel(x - 10, y - 4) ? 0xAA : 0xCC;
        expected = ReferenceRopBit(code, true, source_bits.Pixel(x - 10, y - 4), expected);
      }
      ASSERT_EQ(sheet.Pixel(x, y), expected) << x << "," << y;
    }
  }
  // Without a mask the engine refuses such a ROP4, and the hook says so.
  EXPECT_FALSE(DrvBitBlt(sheet.surface(), source->surface(), nullptr, nullptr, xlate.get(), &target, &origin, nullptr,
                         nullptr, nullptr, 0xCCAA));
}

TEST(DrvBitBlt, PatternBrushAt600DpiKeepsTheOnePixelCheckerAtItsOwnSize) {
  TestBitmap checker(8, 8);
  TestBitmap stripes(8, 8);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) {
      checker.SetPixel(x, y, (x + y) % 2 == 0);
      stripes.SetPixel(x, y, x % 4 < 2);
    }
  struct Case {
    const char* name;
    const TestBitmap* bits;
    LONG dpi;
    int scale;
  };
  const Case kCases[] = {
      {"checker at 600 dpi", &checker, 600, 1},
      {"stripes at 600 dpi", &stripes, 600, 3},
      {"checker at 400 dpi", &checker, 400, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceSheet sheet(96, 48, c.dpi);
    TestBitmap model(sheet.width(), sheet.height());
    model.Fill(0xFF);
    BrushPair brush = PatternBrush(sheet, *c.bits, raster::kBlack, raster::kWhite, c.scale);
    RECTL target{3, 2, 90, 45};
    ASSERT_TRUE(DrvBitBlt(sheet.surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, brush.get(),
                          nullptr, 0xF0F0));
    ModelBlit(model, target, {0, 0}, 0xF0, ClipCase::kNone, {}, {}, brush.model);
    EXPECT_EQ(sheet.Differences(model), 0);
  }
}

TEST(DrvBitBlt, SolidMidGreyBrushDrawsGreyLevel64) {
  DeviceSheet sheet(96, 32);
  sheet.page().assign(sheet.page().size(), 0x00);
  auto brush = Brush::Solid(0x808080, Palette::Rgb());
  RECTL target{0, 0, 96, 32};
  ASSERT_TRUE(DrvBitBlt(sheet.surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, brush.get(),
                        nullptr, 0xF0F0));
  for (LONG y = 0; y < 32; ++y)
    for (LONG column = 0; column < 12; ++column)
      ASSERT_EQ(sheet.page()[static_cast<std::size_t>(y) * sheet.row_bytes() + column],
                raster::GreyPatternByte(64, column, y))
          << column << "," << y;
}

TEST(DrvBitBlt, DestinationGoesThroughTheCellPlacement) {
  // One page a sheet without a computed zoom: the placement only keeps the
  // point on the paper. Paper 40 pixels wide on a 64-pixel bitmap, so a
  // rectangle starting at x 50 starts at x 40 on the sheet.
  DeviceSheet sheet(64, 8);
  sheet.pdev().page.geometry.paper_width_px = 40;
  auto brush = Brush::Solid(raster::kBlack, Palette::Rgb());
  RECTL target{50, 2, 58, 6};
  ASSERT_TRUE(DrvBitBlt(sheet.surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, brush.get(),
                        nullptr, 0xF0F0));
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(sheet.Pixel(x, y), !(x >= 40 && x < 48 && y >= 2 && y < 6)) << x << "," << y;
}

TEST(DrvBitBlt, ColourSourceGoesToTheScalerFromTheSourcePoint) {
  // A black and white 24-bit image: the scaler gets the target rectangle and
  // the source rectangle at the source point.
  DeviceSheet sheet(64, 16);
  auto image = EngineBitmap::Create(testing::Image24(32, 16, [](LONG x, LONG y) {
    return (x / 4 + y / 4) % 2 == 0 ? COLORREF{0} : COLORREF{0xFFFFFF};
  }));
  RECTL target{10, 3, 30, 13};
  POINTL source_point{5, 2};
  ASSERT_TRUE(DrvBitBlt(sheet.surface(), image->surface(), nullptr, nullptr, nullptr, &target, &source_point, nullptr,
                        nullptr, nullptr, 0xCCCC));
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 64; ++x) {
      bool expected = true;
      if (x >= 10 && x < 30 && y >= 3 && y < 13) expected = ((x - 10 + 5) / 4 + (y - 3 + 2) / 4) % 2 != 0;
      ASSERT_EQ(sheet.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(DrvPaint, MixBecomesRop4AndClipBoundsTheTarget) {
  std::mt19937 random(11);
  const RECTL complex_parts[] = {{4, 2, 20, 9}, {30, 12, 70, 30}};
  struct Case {
    const char* name;
    MIX mix;
    ClipCase clip;
    BYTE model_rop3;
  };
  const Case kCases[] = {
      {"R2_NOP leaves the page", 0x0B0B, ClipCase::kRect, 0xAA},
      {"R2_COPYPEN in a rectangle", 0x0D0D, ClipCase::kRect, 0xF0},
      {"R2_COPYPEN without a clip fills the surface", 0x0D0D, ClipCase::kNone, 0xF0},
      {"R2_COPYPEN through a complex clip", 0x0D0D, ClipCase::kComplex, 0xF0},
      {"R2_XORPEN in a rectangle", 0x0707, ClipCase::kRect, 0x5A},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceSheet sheet(80, 36);
    TestBitmap model(sheet.width(), sheet.height());
    model.Randomize(random);
    sheet.CopyFrom(model);
    std::optional<ClipRegion> region;
    std::vector<RECTL> rects;
    if (c.clip == ClipCase::kRect) rects = {RECTL{5, 3, 77, 29}};
    if (c.clip == ClipCase::kComplex) rects.assign(std::begin(complex_parts), std::end(complex_parts));
    if (!rects.empty()) region.emplace(rects);
    const ULONG colour = 0x404040;
    auto brush = Brush::Solid(colour, Palette::Rgb());
    POINTL origin{0, 0};
    ASSERT_TRUE(DrvPaint(sheet.surface(), region ? region->get() : nullptr, brush.get(), &origin, c.mix));
    const RECTL target = region ? region->get()->rclBounds : RECTL{0, 0, sheet.width(), sheet.height()};
    ModelBlit(model, target, {0, 0}, c.model_rop3, c.clip, rects, {}, {BrushKind::kSolid, colour, raster::kWhite, {}, 1});
    EXPECT_EQ(sheet.Differences(model), 0);
  }
}

TEST(DrvCopyBits, MatchesModelAsSourceCopyOverRandomClips) {
  std::mt19937 random(5);
  DeviceSheet sheet(88, 40);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    TestBitmap model(sheet.width(), sheet.height());
    model.Randomize(random);
    sheet.CopyFrom(model);
    const TestBitmap source_bits = RandomBits(random, UniformInt(random, 1, 90), UniformInt(random, 1, 40));
    auto source = EngineBitmap::Create(MonoImage(source_bits, raster::kBlack, raster::kWhite));
    ColorTranslation xlate(Palette::Monochrome(), Palette::Rgb());
    ClipPair clip = RandomClip(random, sheet.width(), sheet.height());
    const RECTL target = RandomRect(random, sheet.width(), sheet.height());
    POINTL source_point{UniformInt(random, 0, source_bits.Width() - 1), UniformInt(random, 0, source_bits.Height() - 1)};
    RECTL target_arg = target;
    ASSERT_TRUE(DrvCopyBits(sheet.surface(), source->surface(), clip.get(), xlate.get(), &target_arg, &source_point));
    ModelBlit(model, target, source_point, 0xCC, clip.kind, ModelRectsOf(clip), {&source_bits, raster::kBlack, raster::kWhite},
              {});
    ASSERT_EQ(sheet.Differences(model), 0);
  }
}

TEST(DrvCopyBits, TransparentCopyLeavesEarlierDrawingUnderWhite) {
  // Earlier drawing: the left half of the sheet is black. The image is white
  // with a black square; under the 24-bit setting with the transparent
  // option its white lets the black half show, without it the copy whitens.
  struct Case {
    const char* name;
    DWORD transparent;
    bool earlier_shows;
  };
  const Case kCases[] = {{"transparent", 1, true}, {"plain copy", 0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceSheet sheet(64, 32, 200, /*surface24=*/true);
    sheet.pdev().reg_entry.graphic_enhance_mode_transparent = c.transparent;
    for (LONG y = 0; y < 32; ++y)
      for (LONG x = 0; x < 32; ++x) sheet.SetPixel(x, y, false);
    auto image = EngineBitmap::Create(testing::Image24(32, 16, [](LONG x, LONG y) {
      return x >= 8 && x < 16 && y >= 4 && y < 12 ? COLORREF{0} : COLORREF{0xFFFFFF};
    }));
    ASSERT_TRUE(image.has_value());
    RECTL target{16, 8, 48, 24};
    POINTL origin{0, 0};
    ASSERT_TRUE(DrvCopyBits(sheet.surface(), image->surface(), nullptr, nullptr, &target, &origin));
    for (LONG y = 0; y < 32; ++y) {
      for (LONG x = 0; x < 64; ++x) {
        const bool earlier = x >= 32;  // white right half
        bool expected = earlier;
        if (x >= 16 && x < 48 && y >= 8 && y < 24) {
          const bool image_black = x - 16 >= 8 && x - 16 < 16 && y - 8 >= 4 && y - 8 < 12;
          expected = image_black ? false : (c.earlier_shows ? earlier : true);
        }
        ASSERT_EQ(sheet.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(DrvCopyBits, SurfaceSettingWhitensForADeviceSourceAndRefusesABitmapTarget) {
  DeviceSheet sheet(64, 16, 200, /*surface24=*/true);
  sheet.page().assign(sheet.page().size(), 0x00);
  HSURF other = EngCreateDeviceSurface(nullptr, SIZEL{64, 16}, BMF_24BPP);
  SURFOBJ* device_source = EngLockSurface(other);
  RECTL target{8, 4, 40, 12};
  POINTL origin{0, 0};
  ASSERT_TRUE(DrvCopyBits(sheet.surface(), device_source, nullptr, nullptr, &target, &origin));
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(sheet.Pixel(x, y), x >= 8 && x < 40 && y >= 4 && y < 12) << x << "," << y;
  EngUnlockSurface(device_source);
  EngDeleteSurface(other);

  // A plain bitmap as the target under the setting: refused.
  TestBitmap bits(16, 16);
  auto bitmap_target = EngineBitmap::Create(MonoImage(bits, raster::kBlack, raster::kWhite));
  auto image = EngineBitmap::Create(testing::Image24(16, 16, [](LONG, LONG) { return COLORREF{0}; }));
  bitmap_target->surface()->dhpdev = reinterpret_cast<DHPDEV>(&sheet.pdev());
  RECTL small{0, 0, 16, 16};
  SetLastError(0);
  EXPECT_FALSE(DrvCopyBits(bitmap_target->surface(), image->surface(), nullptr, nullptr, &small, &origin));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Every hook fails, drawing nothing, for a surface whose PDEV is not a live
// one of ours or whose tags are broken.
TEST(DrawingHooks, FailForForeignOrBrokenPdev) {
  enum class Fault { kForeignRecord, kBrokenTag, kFreedSize, kNoSurface };
  const Fault kFaults[] = {Fault::kForeignRecord, Fault::kBrokenTag, Fault::kFreedSize, Fault::kNoSurface};
  for (const Fault fault : kFaults) {
    SCOPED_TRACE(static_cast<int>(fault));
    DeviceSheet sheet(32, 8);
    PDEV foreign{};
    foreign.size = sizeof(PDEV);
    SURFOBJ* surface = sheet.surface();
    if (fault == Fault::kForeignRecord) surface->dhpdev = reinterpret_cast<DHPDEV>(&foreign);
    if (fault == Fault::kBrokenTag) sheet.pdev().tag_sdev = 0;
    if (fault == Fault::kFreedSize) sheet.pdev().size = 0;
    if (fault == Fault::kNoSurface) surface = nullptr;

    auto solid = Brush::Solid(raster::kBlack, Palette::Rgb());
    auto source = EngineBitmap::Create(MonoImage(TestBitmap(8, 8), raster::kBlack, raster::kWhite));
    RECTL target{0, 0, 8, 8};
    POINTL origin{0, 0};
    EXPECT_FALSE(DrvBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, solid.get(),
                           nullptr, 0xF0F0));
    EXPECT_FALSE(DrvCopyBits(surface, source->surface(), nullptr, nullptr, &target, &origin));
    EXPECT_FALSE(DrvPaint(surface, nullptr, solid.get(), &origin, 0x0D0D));
    BRUSHOBJ plain{};
    EXPECT_FALSE(DrvRealizeBrush(&plain, surface, source->surface(), nullptr, nullptr, HS_DDI_MAX));
    EXPECT_TRUE(std::all_of(sheet.page().begin(), sheet.page().end(), [](BYTE b) { return b == 0xFF; }));
    EXPECT_FALSE(sheet.pdev().page.page_drawn);
    sheet.surface()->dhpdev = reinterpret_cast<DHPDEV>(&sheet.pdev());
    sheet.pdev().tag_sdev = kTagSdev;
    sheet.pdev().size = sizeof(PDEV);
  }
}

}  // namespace
}  // namespace harlune
