// Text on the display side's device contexts: DrawTextW and
// GetTextExtentPoint32W in the selected font, rasterized by FreeType.
#include <algorithm>
#include <string>

#include "device_context.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/engine_objects.h"

using namespace platform::user::internal;

namespace {

constexpr std::u16string_view kEllipsis = u"...";

// The raster font of the DC's font, opened once per thread for the face and
// size last asked for (pages draw many texts in one font).
const platform::gdi::RasterFont* FontOf(HDC hdc) {
  auto font = FindFont(hdc->font);
  if (!font) return nullptr;
  struct Cached {
    std::u16string face;
    LONG size_px = 0;
    std::optional<platform::gdi::RasterFont> font;
  };
  thread_local Cached cached;
  if (!cached.font || cached.face != font->face || cached.size_px != font->size_px) {
    cached.font = platform::gdi::RasterFont::Open(font->face, font->size_px);
    cached.face = font->face;
    cached.size_px = font->size_px;
  }
  return cached.font ? &*cached.font : nullptr;
}

// The pen's way over the text: where a character after it would start.
LONG WidthOf(const platform::gdi::RasterFont& font, std::u16string_view text) {
  if (text.empty()) return 0;
  std::u16string measured(text);
  measured += u'x';
  auto laid = platform::gdi::GlyphString::Layout(font, measured, POINTL{0, 0});
  if (!laid || laid->positions().empty()) return 0;
  return laid->positions().back().ptl.x;
}

// The text cut so that it fits `width` with "..." behind it.
std::u16string Ellipsized(const platform::gdi::RasterFont& font, std::u16string_view text, LONG width) {
  if (WidthOf(font, text) <= width) return std::u16string(text);
  for (std::size_t keep = text.size(); keep > 0; --keep) {
    std::u16string candidate(text.substr(0, keep - 1));
    candidate += kEllipsis;
    if (WidthOf(font, candidate) <= width) return candidate;
  }
  return std::u16string(kEllipsis);
}

}  // namespace

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
  if (!IsDeviceContext(hdc) || !psizl || c < 0 || (c > 0 && !lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto font = FontOf(hdc);
  if (!font) return FALSE;
  psizl->cx = WidthOf(*font, std::u16string_view(lpString, static_cast<std::size_t>(c)));
  psizl->cy = font->ascent_px() + font->descent_px();
  return TRUE;
}

extern "C" int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  auto target = SurfaceOf(hdc);
  if (!target || !lprc || (!lpchText && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto font = FontOf(hdc);
  if (!font) return 0;
  std::u16string_view given = cchText < 0 ? platform::WideView(lpchText)
                                          : std::u16string_view(lpchText, static_cast<std::size_t>(cchText));
  // One line: the text up to its first line break.
  given = given.substr(0, std::min(given.find(u'\r'), given.find(u'\n')));
  const RECT box = *lprc;
  const LONG box_width = box.right - box.left;
  const std::u16string text = (format & DT_END_ELLIPSIS) ? Ellipsized(*font, given, box_width) : std::u16string(given);
  const LONG width = WidthOf(*font, text);
  const LONG height = font->ascent_px() + font->descent_px();
  LONG x = box.left;
  if (format & DT_CENTER) x = box.left + (box_width - width) / 2;
  if (format & DT_RIGHT) x = box.right - width;
  LONG y = box.top;
  if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - height) / 2;
  if (format & DT_BOTTOM) y = box.bottom - height;

  const bool clip = !(format & DT_NOCLIP);
  auto inside = [&](LONG px, LONG py) {
    if (px < 0 || py < 0 || px >= target->width || py >= target->height) return false;
    return !clip || (px >= box.left && px < box.right && py >= box.top && py < box.bottom);
  };
  if (hdc->background_mode == OPAQUE) {
    const DWORD fill = target->monochrome ? MonochromePixel(hdc->background) : PixelOf(hdc->background);
    for (LONG py = y; py < y + height; ++py) {
      for (LONG px = x; px < x + width; ++px) {
        if (inside(px, py)) target->argb[static_cast<std::size_t>(py) * target->width + px] = fill;
      }
    }
  }
  auto laid = platform::gdi::GlyphString::Layout(*font, text, POINTL{x, y + font->ascent_px()});
  if (!laid) return 0;
  const DWORD ink = target->monochrome ? MonochromePixel(hdc->text_color) : PixelOf(hdc->text_color);
  for (const GLYPHPOS& glyph : laid->positions()) {
    if (!glyph.pgdf || !glyph.pgdf->pgb) continue;
    const GLYPHBITS& bits = *glyph.pgdf->pgb;
    const LONG row_bytes = (bits.sizlBitmap.cx + 7) / 8;
    for (LONG gy = 0; gy < bits.sizlBitmap.cy; ++gy) {
      for (LONG gx = 0; gx < bits.sizlBitmap.cx; ++gx) {
        if (!((bits.aj[gy * row_bytes + gx / 8] >> (7 - gx % 8)) & 1)) continue;
        const LONG px = glyph.ptl.x + bits.ptlOrigin.x + gx, py = glyph.ptl.y + bits.ptlOrigin.y + gy;
        if (inside(px, py)) target->argb[static_cast<std::size_t>(py) * target->width + px] = ink;
      }
    }
  }
  return height;
}
