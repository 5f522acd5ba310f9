// Strings: a text laid out in a raster font as a STROBJ of glyph positions,
// its enumeration, and the engine's drawing of its glyphs.
#include "gdi_text.h"

#include <algorithm>

#include "errno_map.h"
#include "gdi_clip.h"
#include "gdi_font.h"
#include "gdi_object_table.h"
#include "gdi_pixels.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"

namespace platform::gdi {

// Glyph positions a driver gets per STROBJ_bEnum.
constexpr std::size_t kGlyphBatch = 32;

struct GlyphString::Impl {
  STROBJ object{};
  std::u16string text;  // zero-terminated for pwszOrg
  std::vector<GLYPHPOS> positions;
  std::size_t next = 0;
  FONTOBJ* font = nullptr;
};

namespace {

using StringSet = internal::LiveSet<STROBJ, GlyphString::Impl>;

StringSet& Strings() {
  static StringSet* set = new StringSet;
  return *set;
}

// The characters of UTF-16 text; a lone surrogate is U+FFFD.
std::vector<char32_t> Characters(std::u16string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

}  // namespace

GlyphString::GlyphString(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  Strings().Add(&impl_->object, impl_.get());
}

std::optional<GlyphString> GlyphString::Layout(const RasterFont& font, std::u16string_view text, POINTL origin) {
  auto impl = std::make_unique<Impl>();
  impl->font = font.get();
  impl->text = text;
  long long pen = origin.x;
  for (char32_t character : Characters(text)) {
    HGLYPH glyph = internal::GlyphOfCharacter(font.get(), character);
    const GLYPHDATA* data = internal::GlyphData(font.get(), glyph);
    if (!data) return std::nullopt;
    GLYPHPOS position{};
    position.hg = glyph;
    position.pgdf = const_cast<GLYPHDEF*>(&data->gdf);
    position.ptl = {static_cast<LONG>(std::clamp<long long>(pen, INT32_MIN, INT32_MAX)), origin.y};
    impl->positions.push_back(position);
    pen += data->fxD / 16;
  }
  STROBJ& object = impl->object;
  object.cGlyphs = static_cast<ULONG>(impl->positions.size());
  object.flAccel = SO_HORIZONTAL;
  if (font.face().fixed_pitch && !impl->positions.empty()) {
    object.ulCharInc = static_cast<ULONG>(impl->positions.size() > 1
                                              ? impl->positions[1].ptl.x - impl->positions[0].ptl.x
                                              : internal::GlyphData(font.get(), impl->positions[0].hg)->fxD / 16);
  }
  LONG end = static_cast<LONG>(std::clamp<long long>(pen, INT32_MIN, INT32_MAX));
  object.rclBkGround = {std::min(origin.x, end), origin.y - font.ascent_px(), std::max(origin.x, end),
                        origin.y + font.descent_px()};
  object.pgp = impl->positions.empty() ? nullptr : impl->positions.data();
  object.pwszOrg = impl->text.data();
  return GlyphString(std::move(impl));
}

GlyphString::GlyphString(GlyphString&&) noexcept = default;
GlyphString& GlyphString::operator=(GlyphString&& other) noexcept {
  if (this != &other) {
    if (impl_) Strings().Remove(&impl_->object);
    impl_ = std::move(other.impl_);
  }
  return *this;
}
GlyphString::~GlyphString() {
  if (impl_) Strings().Remove(&impl_->object);
}

STROBJ* GlyphString::get() const { return impl_ ? &impl_->object : nullptr; }
std::span<const GLYPHPOS> GlyphString::positions() const { return impl_->positions; }

namespace internal {

BOOL DrawGlyphs(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, ULONG pixel) {
  auto target = PixelView::Of(surface);
  GlyphString::Impl* impl = Strings().Find(string);
  if (!target || !impl || impl->font != font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto parts = ClipTarget(clip, target->bounds());
  if (!parts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pixel &= target->value_mask();
  for (const GLYPHPOS& position : impl->positions) {
    const GLYPHBITS* bits = position.pgdf->pgb;
    LONG left = position.ptl.x + bits->ptlOrigin.x, top = position.ptl.y + bits->ptlOrigin.y;
    RECTL box{left, top, left + bits->sizlBitmap.cx, top + bits->sizlBitmap.cy};
    std::size_t row_bytes = (static_cast<std::size_t>(bits->sizlBitmap.cx) + 7) / 8;
    const BYTE* rows = reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj);
    for (const RECTL& part : *parts) {
      RECTL cut = Intersect(box, part);
      for (LONG y = cut.top; y < cut.bottom; ++y) {
        const BYTE* row = rows + row_bytes * static_cast<std::size_t>(y - top);
        for (LONG x = cut.left; x < cut.right; ++x) {
          LONG gx = x - left;
          if (row[gx / 8] & (0x80 >> (gx % 8))) target->Set(x, y, pixel);
        }
      }
    }
  }
  return TRUE;
}

}  // namespace internal
}  // namespace platform::gdi

extern "C" {

void WINAPI STROBJ_vEnumStart(STROBJ* pstro) {
  if (auto* impl = platform::gdi::Strings().Find(pstro)) impl->next = 0;
}

BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  auto* impl = platform::gdi::Strings().Find(pstro);
  if (!impl || !pc || !ppgpos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::size_t count = std::min(platform::gdi::kGlyphBatch, impl->positions.size() - impl->next);
  *pc = static_cast<ULONG>(count);
  *ppgpos = count ? impl->positions.data() + impl->next : nullptr;
  impl->next += count;
  return impl->next < impl->positions.size() ? TRUE : FALSE;
}

}  // extern "C"
