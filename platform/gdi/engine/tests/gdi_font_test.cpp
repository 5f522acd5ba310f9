// Raster fonts and strings: glyph bitmaps against FreeType's own monochrome
// render, glyph positions of fixed and proportional faces, the string's
// enumeration in batches, and the refusals.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace {

using platform::gdi::GlyphString;
using platform::gdi::kRasterFaces;
using platform::gdi::RasterFont;

// FreeType itself, opened apart from the engine, as the reference.
class ReferenceFace {
 public:
  ReferenceFace(const char* file, LONG size_px) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, file, 0, &face_), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size_px)), 0);
  }
  ~ReferenceFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

const GLYPHBITS* BitsOf(FONTOBJ* font, HGLYPH glyph) {
  GLYPHDATA* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<PVOID*>(&data)) != 1) return nullptr;
  EXPECT_EQ(data->hg, glyph);
  return data->gdf.pgb;
}

const BYTE* RowsOf(const GLYPHBITS* bits) { return reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj); }

TEST(RasterFont, GivesFreeTypesMonochromeRenderBitForBit) {
  const std::u16string text = u"Ag@,jW%\u00e9";
  for (const auto& face : kRasterFaces) {
    for (LONG size : {9L, 16L, 37L}) {
      SCOPED_TRACE(std::string(face.file) + " at " + std::to_string(size));
      auto font = RasterFont::Open(face.name, size);
      ASSERT_TRUE(font) << GetLastError();
      EXPECT_EQ(font->get()->flFontType, FO_TYPE_RASTER);
      ReferenceFace reference(face.file, size);
      auto string = GlyphString::Layout(*font, text, {0, 0});
      ASSERT_TRUE(string);
      for (std::size_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        HGLYPH glyph = string->positions()[i].hg;
        EXPECT_EQ(glyph, FT_Get_Char_Index(reference.get(), text[i]));
        const GLYPHBITS* bits = BitsOf(font->get(), glyph);
        ASSERT_NE(bits, nullptr);
        ASSERT_EQ(FT_Load_Glyph(reference.get(), glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_GlyphSlot slot = reference.get()->glyph;
        ASSERT_EQ(bits->sizlBitmap.cx, static_cast<LONG>(slot->bitmap.width));
        ASSERT_EQ(bits->sizlBitmap.cy, static_cast<LONG>(slot->bitmap.rows));
        EXPECT_EQ(bits->ptlOrigin.x, slot->bitmap_left);
        EXPECT_EQ(bits->ptlOrigin.y, -slot->bitmap_top);
        std::size_t row_bytes = (static_cast<std::size_t>(bits->sizlBitmap.cx) + 7) / 8;
        for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
          const BYTE* ours = RowsOf(bits) + row_bytes * static_cast<std::size_t>(y);
          const BYTE* theirs = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
          for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
            bool a = ours[x / 8] & (0x80 >> (x % 8)), b = theirs[x / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(a, b) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(RasterFont, GivesAGlyphWithoutInkAsOneZeroBit) {
  auto font = RasterFont::Open(u"DejaVu Sans", 20);
  ASSERT_TRUE(font);
  auto string = GlyphString::Layout(*font, u" ", {0, 0});
  ASSERT_TRUE(string);
  const GLYPHBITS* bits = BitsOf(font->get(), string->positions()[0].hg);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->sizlBitmap.cx, 1);
  EXPECT_EQ(bits->sizlBitmap.cy, 1);
  EXPECT_EQ(RowsOf(bits)[0], 0);
}

TEST(GlyphString, PlacesFixedPitchGlyphsOneIncrementApart) {
  ReferenceFace reference(kRasterFaces[0].file, 14);
  ASSERT_EQ(FT_Load_Char(reference.get(), 'M', FT_LOAD_TARGET_MONO), 0);
  LONG advance = static_cast<LONG>((reference.get()->glyph->advance.x + 32) >> 6);
  auto font = RasterFont::Open(u"dejavu sans MONO", 14);  // names match without case
  ASSERT_TRUE(font);
  auto string = GlyphString::Layout(*font, u"Mil.W", {100, 50});
  ASSERT_TRUE(string);
  STROBJ* object = string->get();
  EXPECT_EQ(object->cGlyphs, 5u);
  EXPECT_EQ(object->ulCharInc, static_cast<ULONG>(advance));
  EXPECT_EQ(object->flAccel & SO_HORIZONTAL, SO_HORIZONTAL);
  for (ULONG i = 0; i < object->cGlyphs; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(object->pgp[i].ptl.x, 100 + static_cast<LONG>(i) * advance);
    EXPECT_EQ(object->pgp[i].ptl.y, 50);
  }
  EXPECT_EQ(object->rclBkGround.left, 100);
  EXPECT_EQ(object->rclBkGround.right, 100 + 5 * advance);
  EXPECT_LT(object->rclBkGround.top, 50);
  EXPECT_GT(object->rclBkGround.bottom, 50);
  EXPECT_EQ(std::u16string(object->pwszOrg), u"Mil.W");

  auto proportional = RasterFont::Open(u"DejaVu Sans", 14);
  ASSERT_TRUE(proportional);
  auto narrow_and_wide = GlyphString::Layout(*proportional, u"iW", {0, 0});
  ASSERT_TRUE(narrow_and_wide);
  EXPECT_EQ(narrow_and_wide->get()->ulCharInc, 0u);
}

TEST(GlyphString, EnumeratesItsGlyphsInBatchesAndAgainAfterARestart) {
  auto font = RasterFont::Open(u"DejaVu Sans", 12);
  ASSERT_TRUE(font);
  std::u16string text(70, u'x');
  text[69] = u'y';
  auto string = GlyphString::Layout(*font, text, {0, 20});
  ASSERT_TRUE(string);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    STROBJ_vEnumStart(string->get());
    std::vector<ULONG> batches;
    std::vector<GLYPHPOS> seen;
    BOOL more = TRUE;
    while (more) {
      ULONG count = 0;
      GLYPHPOS* positions = nullptr;
      more = STROBJ_bEnum(string->get(), &count, &positions);
      batches.push_back(count);
      seen.insert(seen.end(), positions, positions + count);
    }
    EXPECT_EQ(batches, (std::vector<ULONG>{32, 32, 6}));
    ASSERT_EQ(seen.size(), 70u);
    EXPECT_NE(seen[69].hg, seen[0].hg);
    EXPECT_EQ(seen[69].ptl.x, string->positions()[69].ptl.x);
    EXPECT_EQ(seen[69].pgdf->pgb, BitsOf(font->get(), seen[69].hg));
  }
}

TEST(RasterFont, RefusesWhatItDoesNotHave) {
  SetLastError(0);
  EXPECT_FALSE(RasterFont::Open(u"Comic Sans", 12));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(RasterFont::Open(u"DejaVu Sans", 0));
  EXPECT_FALSE(RasterFont::Open(u"DejaVu Sans", platform::gdi::kMaxFontPixels + 1));

  auto font = RasterFont::Open(u"DejaVu Sans", 12);
  ASSERT_TRUE(font);
  struct Case {
    const char* name;
    FONTOBJ* font;
    ULONG mode;
    HGLYPH glyph;
    DWORD error;
  };
  FONTOBJ made_up{};
  const Case cases[] = {
      {"outlines", font->get(), FO_PATHOBJ, 36, ERROR_NOT_SUPPORTED},
      {"foreign font", &made_up, FO_GLYPHBITS, 36, ERROR_INVALID_PARAMETER},
      {"no such glyph", font->get(), FO_GLYPHBITS, 0x7FFFFFFF, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLYPH glyph = c.glyph;
    PVOID data = &made_up;
    SetLastError(0);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(c.font, c.mode, 1, &glyph, &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  STROBJ foreign{};
  ULONG count = 9;
  GLYPHPOS* positions = nullptr;
  EXPECT_FALSE(STROBJ_bEnum(&foreign, &count, &positions));
  EXPECT_EQ(count, 0u);
}

}  // namespace
