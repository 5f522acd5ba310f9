// The hooks' pure decisions: formats, source colours, the scaler's source
// rectangle, the copy's ROP4 and transparency, the paint's target.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

TEST(BitsPerPixelOfFormat, EachEngineFormat) {
  struct Case {
    ULONG format;
    std::optional<int> bits;
  };
  constexpr Case kCases[] = {
      {1, 1},
      {2, 4},
      {7, 4},
      {3, 8},
      {8, 8},
      {4, 16},
      {5, 24},
      {6, 32},
      {0, std::nullopt},
      {9, std::nullopt},
      {10, std::nullopt},
      {0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(BitsPerPixelOfFormat(c.format), c.bits);
  }
}

TEST(SourceColoursOf, FirstTwoTranslationEntriesElseBlackAndWhite) {
  struct Case {
    const char* name;
    std::vector<ULONG> translation;
    ULONG colour0;
    ULONG colour1;
  };
  const Case kCases[] = {
      {"none", {}, kBlack, kWhite},
      {"one entry", {0x123456}, kBlack, kWhite},
      {"two entries", {0xFFFFFF, 0x000000}, kWhite, kBlack},
      {"more entries", {0x0000FF, 0x00FF00, 0xFF0000}, 0x0000FF, 0x00FF00},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SourceColours colours = SourceColoursOf(c.translation);
    EXPECT_EQ(colours.colour0, c.colour0);
    EXPECT_EQ(colours.colour1, c.colour1);
  }
}

TEST(StretchSourceRect, TargetSizeUnlessTheWholeSourceIsAsked) {
  const RasterRect target{100, 200, 130, 250};  // 30 x 50
  const RasterPoint source{5, 7};
  struct Case {
    const char* name;
    bool surface24;
    ULONG rop4;
    RasterRect rect;
  };
  constexpr Case kCases[] = {
      {"one-bit surface", false, 0x8888, {5, 7, 35, 57}},
      {"24-bit surface, source copy", true, 0xCCCC, {5, 7, 35, 57}},
      {"24-bit surface, other ROP4", true, 0x8888, {5, 7, 645, 487}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StretchSourceRect(target, source, 640, 480, c.surface24, c.rop4), c.rect);
  }
}

TEST(CopyBits, RopAndTransparencyFollowTheSurfaceSetting) {
  struct Case {
    bool surface24;
    ULONG transparent;
    int source_bits;
    ULONG configured_rop;
    ULONG rop4;
    bool transparent_copy;
  };
  constexpr Case kCases[] = {
      {false, 0, 24, 0x6666, 0xCCCC, false}, {false, 1, 24, 0x6666, 0xCCCC, false},
      {true, 0, 24, 0x6666, 0x6666, false},  {true, 1, 24, 0xCCCC, 0xCCCC, true},
      {true, 1, 8, 0xCCCC, 0xCCCC, false},   {true, 1, 32, 0xCCCC, 0xCCCC, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.surface24 << c.transparent << " " << c.source_bits);
    EXPECT_EQ(CopyBitsRop4(c.surface24, c.configured_rop), c.rop4);
    EXPECT_EQ(UsesTransparentCopy(c.surface24, c.transparent, c.source_bits), c.transparent_copy);
  }
}

// Pixels of a 24-bit bitmap, bytes blue, green, red.
struct Pixel {
  BYTE blue, green, red;
};

TEST(TransparentCopy, PassesBlackenTheRightPixels) {
  const Pixel kPixels[] = {{255, 255, 255}, {254, 255, 255}, {255, 255, 254}, {0, 0, 0}, {12, 200, 7}};
  for (TransparentPass pass : {TransparentPass::kBlackenNonWhite, TransparentPass::kBlackenWhite}) {
    SCOPED_TRACE(static_cast<int>(pass));
    // Two rows with two bytes of padding each; the padding stays.
    constexpr LONG kWidth = 5;
    constexpr LONG kStride = 3 * kWidth + 2;
    std::vector<BYTE> bits(2 * kStride, 0xA5);
    for (LONG y = 0; y < 2; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        BYTE* p = &bits[static_cast<std::size_t>(y * kStride + 3 * x)];
        p[0] = kPixels[x].blue;
        p[1] = kPixels[x].green;
        p[2] = kPixels[x].red;
      }
    }
    ASSERT_TRUE(PrepareTransparentPass({bits.data(), kStride, kWidth, 2}, pass));
    for (LONG y = 0; y < 2; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        const Pixel& in = kPixels[x];
        const bool white = in.blue == 255 && in.green == 255 && in.red == 255;
        const bool blackened = pass == TransparentPass::kBlackenWhite ? white : !white;
        const BYTE* p = &bits[static_cast<std::size_t>(y * kStride + 3 * x)];
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_EQ(p[0], blackened ? 0 : in.blue);
        EXPECT_EQ(p[1], blackened ? 0 : in.green);
        EXPECT_EQ(p[2], blackened ? 0 : in.red);
      }
      EXPECT_EQ(bits[static_cast<std::size_t>(y * kStride + 15)], 0xA5);
      EXPECT_EQ(bits[static_cast<std::size_t>(y * kStride + 16)], 0xA5);
    }
  }
  std::vector<BYTE> short_row(8);
  EXPECT_FALSE(PrepareTransparentPass({short_row.data(), 8, 3, 1}, TransparentPass::kBlackenWhite));
}

TEST(TransparentCopy, WhiteLeavesThePageAndColourLands) {
  // On one pixel: pass 1 draws the blackened copy with its ROP4, pass 2 the
  // other copy. A white picture pixel gives source bits 1 then 0; a coloured
  // one 0 then its own grey pattern bit g.
  std::mt19937 random(2);
  for (int round = 0; round < 200; ++round) {
    const auto page = static_cast<BYTE>(random());
    const auto grey = static_cast<BYTE>(random());
    const auto white_area = static_cast<BYTE>(random());  // 1 bits: picture white there
    BYTE result = page;
    GetRop3Function(ForegroundRop3(TransparentPassRop4(TransparentPass::kBlackenNonWhite)))(&result, white_area, 0xFF);
    GetRop3Function(ForegroundRop3(TransparentPassRop4(TransparentPass::kBlackenWhite)))(
        &result, static_cast<BYTE>(grey & ~white_area), 0xFF);
    ASSERT_EQ(result, static_cast<BYTE>((page & white_area) | (grey & ~white_area)));
  }
}

TEST(Paint, ClipKindAndRectangle) {
  const RasterRect bounds{3, 4, 50, 60};
  struct Case {
    ClipKind kind;
    bool fills_rectangle;
    ClipKind effective;
    RasterRect rect;
  };
  constexpr Case kCases[] = {
      {ClipKind::kTrivial, false, ClipKind::kTrivial, {0, 0, 1728, 2136}},
      {ClipKind::kTrivial, true, ClipKind::kTrivial, {0, 0, 1728, 2136}},
      {ClipKind::kRect, false, ClipKind::kRect, {3, 4, 50, 60}},
      {ClipKind::kComplex, true, ClipKind::kRect, {3, 4, 50, 60}},
      {ClipKind::kComplex, false, ClipKind::kComplex, {3, 4, 50, 60}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " " << c.fills_rectangle);
    const ClipKind effective = PaintClipKind(c.kind, c.fills_rectangle);
    EXPECT_EQ(effective, c.effective);
    EXPECT_EQ(PaintRect(effective, bounds, 1728, 2136), c.rect);
  }
}

TEST(Paint, NopMixLeavesThePage) {
  // DrvPaint with R2_NOP: ROP4 0xAAAA, drawn through the one-bit path, and the
  // page does not change whatever the brush.
  const ULONG rop4 = Rop4FromMix(0x0B0B);
  ASSERT_EQ(ChooseBlitRoute(rop4, 0), BlitRoute::kOneBit);
  std::mt19937 random(11);
  testing::TestBitmap sheet(37, 9);
  sheet.Randomize(random);
  const testing::TestBitmap before = sheet;
  const BlitBrush brush{BrushKind::kSolid, MakeColour(200, 10, 90)};
  EXPECT_TRUE(GrayBitBltThroughClip(sheet.View(), {}, {0, 0, 37, 9}, {0, 0}, nullptr, ForegroundRop3(rop4), brush, {}));
  EXPECT_EQ(sheet.Bytes(), before.Bytes());
}

}  // namespace
}  // namespace harlune::raster
