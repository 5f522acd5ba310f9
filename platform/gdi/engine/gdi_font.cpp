// Raster fonts: DejaVu faces rasterized by FreeType into 1-bit glyph
// bitmaps, handed to drivers as FONTOBJs (FO_TYPE_RASTER).
#include "gdi_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "errno_map.h"
#include "gdi_object_table.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {

// One glyph's GLYPHDATA and the GLYPHBITS behind it (bytes of a
// GLYPHBITS header and its rows).
struct RenderedGlyph {
  GLYPHDATA data{};
  std::vector<BYTE> bits;  // 8-byte aligned storage of a GLYPHBITS
  LONG advance_px = 0;
};


struct RasterFont::Impl {
  FONTOBJ object{};
  const RasterFace* face = nullptr;
  LONG size_px = 0;
  LONG ascent_px = 0;
  LONG descent_px = 0;
  FT_Library library = nullptr;
  FT_Face ft_face = nullptr;
  std::unordered_map<HGLYPH, std::unique_ptr<RenderedGlyph>> glyphs;

  ~Impl() {
    if (ft_face) FT_Done_Face(ft_face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

using FontSet = internal::LiveSet<FONTOBJ, RasterFont::Impl>;

FontSet& Fonts() {
  static FontSet* set = new FontSet;
  return *set;
}

ULONG NextFontUniq() {
  static std::atomic<ULONG> next{1};
  return next.fetch_add(1);
}

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// 26.6 to whole pixels, rounding up (ascent) or down.
LONG CeilPixels(FT_Pos value) { return static_cast<LONG>((value + 63) >> 6); }

// The glyph rendered as FreeType's monochrome bitmap, each row copied
// from FreeType's pitch into (cx + 7) / 8 bytes; no ink: 1 x 1, bit 0.
std::unique_ptr<RenderedGlyph> Render(RasterFont::Impl& font, HGLYPH glyph) {
  if (glyph >= static_cast<HGLYPH>(font.ft_face->num_glyphs) ||
      FT_Load_Glyph(font.ft_face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
      font.ft_face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const FT_GlyphSlot slot = font.ft_face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  auto rendered = std::make_unique<RenderedGlyph>();
  bool ink = bitmap.width > 0 && bitmap.rows > 0;
  LONG width = ink ? static_cast<LONG>(bitmap.width) : 1;
  LONG height = ink ? static_cast<LONG>(bitmap.rows) : 1;
  std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::size_t size = offsetof(GLYPHBITS, aj) + std::max<std::size_t>(row_bytes * static_cast<std::size_t>(height), 4);
  rendered->bits.assign((size + 7) / 8 * 8, 0);
  auto* bits = reinterpret_cast<GLYPHBITS*>(rendered->bits.data());
  bits->sizlBitmap = {width, height};
  bits->ptlOrigin = ink ? POINTL{slot->bitmap_left, -slot->bitmap_top} : POINTL{0, 0};
  if (ink) {
    BYTE* rows = rendered->bits.data() + offsetof(GLYPHBITS, aj);
    for (LONG y = 0; y < height; ++y) {
      const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::memcpy(rows + row_bytes * static_cast<std::size_t>(y), source, row_bytes);
    }
  }
  rendered->advance_px = static_cast<LONG>((slot->advance.x + 32) >> 6);
  GLYPHDATA& data = rendered->data;
  data.gdf.pgb = bits;
  data.hg = glyph;
  data.fxD = rendered->advance_px * 16;
  data.fxA = bits->ptlOrigin.x * 16;
  data.fxAB = (bits->ptlOrigin.x + width) * 16;
  data.fxInkTop = -bits->ptlOrigin.y * 16;
  data.fxInkBottom = (-bits->ptlOrigin.y - height) * 16;
  data.rclInk = {bits->ptlOrigin.x, bits->ptlOrigin.y, bits->ptlOrigin.x + width, bits->ptlOrigin.y + height};
  data.ptqD.x = static_cast<LONGLONG>(rendered->advance_px) << 32;
  return rendered;
}

}  // namespace

RasterFont::RasterFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  Fonts().Add(&impl_->object, impl_.get());
}

std::optional<RasterFont> RasterFont::Open(std::u16string_view face, LONG size_px) {
  const RasterFace* found = nullptr;
  for (const RasterFace& known : kRasterFaces) {
    if (SameName(known.name, face)) found = &known;
  }
  if (!found || size_px < 1 || size_px > kMaxFontPixels) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(found->file, error)) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // fonts-dejavu-core is not installed
    return std::nullopt;
  }
  auto impl = std::make_unique<Impl>();
  impl->face = found;
  impl->size_px = size_px;
  if (FT_Init_FreeType(&impl->library) != 0 || FT_New_Face(impl->library, found->file, 0, &impl->ft_face) != 0 ||
      FT_Set_Pixel_Sizes(impl->ft_face, 0, static_cast<FT_UInt>(size_px)) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  const FT_Size_Metrics& metrics = impl->ft_face->size->metrics;
  impl->ascent_px = CeilPixels(metrics.ascender);
  impl->descent_px = CeilPixels(-metrics.descender);
  FONTOBJ& object = impl->object;
  object.iUniq = NextFontUniq();
  object.iFace = static_cast<ULONG>(found - kRasterFaces) + 1;
  object.cxMax = static_cast<ULONG>(CeilPixels(metrics.max_advance));
  object.flFontType = FO_TYPE_RASTER;
  object.sizLogResPpi = {96, 96};
  object.ulStyleSize = static_cast<ULONG>(size_px);
  return RasterFont(std::move(impl));
}

RasterFont::RasterFont(RasterFont&&) noexcept = default;
RasterFont& RasterFont::operator=(RasterFont&& other) noexcept {
  if (this != &other) {
    if (impl_) Fonts().Remove(&impl_->object);
    impl_ = std::move(other.impl_);
  }
  return *this;
}
RasterFont::~RasterFont() {
  if (impl_) Fonts().Remove(&impl_->object);
}

FONTOBJ* RasterFont::get() const { return impl_ ? &impl_->object : nullptr; }
const RasterFace& RasterFont::face() const { return *impl_->face; }
LONG RasterFont::size_px() const { return impl_->size_px; }
LONG RasterFont::ascent_px() const { return impl_->ascent_px; }
LONG RasterFont::descent_px() const { return impl_->descent_px; }

namespace internal {

HGLYPH GlyphOfCharacter(FONTOBJ* font, char32_t character) {
  RasterFont::Impl* impl = Fonts().Find(font);
  return impl ? FT_Get_Char_Index(impl->ft_face, character) : 0;
}

const GLYPHDATA* GlyphData(FONTOBJ* font, HGLYPH glyph) {
  RasterFont::Impl* impl = Fonts().Find(font);
  if (!impl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto found = impl->glyphs.find(glyph);
  if (found == impl->glyphs.end()) {
    auto rendered = Render(*impl, glyph);
    if (!rendered) return nullptr;
    found = impl->glyphs.emplace(glyph, std::move(rendered)).first;
  }
  return &found->second->data;
}

}  // namespace internal
}  // namespace platform::gdi

extern "C" {

ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  if (ppvGlyph) *ppvGlyph = nullptr;
  if (iMode != FO_GLYPHBITS) {
    SetLastError(ERROR_NOT_SUPPORTED);  // the fonts are raster fonts: no outlines
    return 0;
  }
  if (cGlyph != 1 || !phg || !ppvGlyph) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return platform::internal::GuardExport<ULONG>(0, [&]() -> ULONG {
    const GLYPHDATA* data = platform::gdi::internal::GlyphData(pfo, *phg);
    if (!data) return 0;
    *ppvGlyph = const_cast<GLYPHDATA*>(data);
    return 1;
  });
}

}  // extern "C"
